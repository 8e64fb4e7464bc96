// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/doubles/FakeSaveDialog.h"

#include <algorithm>
#include <cstring>

namespace fakes {

namespace {

// Copies the text, as the caller's pointer need not stay valid after the dialog call, and keeps
// null apart from an empty string.
std::optional<std::string> Text(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

// Takes the full size rather than stopping at the first NUL, so a test also sees what lies behind
// it.
std::optional<std::string> Bytes(const char* buffer, std::uint32_t size) {
    if (!buffer) return std::nullopt;
    return std::string(buffer, size);
}

// A filter list ends at the first pair of NULs.
std::optional<std::string> FilterList(const char* list) {
    if (!list) return std::nullopt;
    // For "JPEG\0*.jpg\0\0" the loop stops at 10, the first NUL of the pair, and 12 bytes are
    // kept. The list must contain such a pair, or the loop reads past its end.
    std::size_t length = 0;
    while (!(list[length] == '\0' && list[length + 1] == '\0')) ++length;
    return std::string(list, length + 2);
}

SeenSaveDialog Read(const dialogs::OPENFILENAMEA& record) {
    SeenSaveDialog seen;
    seen.lStructSize = record.lStructSize;
    seen.owner = record.hwndOwner;
    seen.hInstance = record.hInstance;
    seen.filter = FilterList(record.lpstrFilter);
    seen.customFilterIsNull = record.lpstrCustomFilter == nullptr;
    seen.nMaxCustFilter = record.nMaxCustFilter;
    seen.filterIndex = record.nFilterIndex;
    seen.file = Bytes(record.lpstrFile, record.nMaxFile);
    seen.maxFile = record.nMaxFile;
    seen.fileTitle = Bytes(record.lpstrFileTitle, record.nMaxFileTitle);
    seen.maxFileTitle = record.nMaxFileTitle;
    seen.initialDir = Text(record.lpstrInitialDir);
    seen.title = Text(record.lpstrTitle);
    seen.flags = record.Flags;
    seen.defaultExt = Text(record.lpstrDefExt);
    seen.custData = record.lCustData;
    seen.hookIsNull = record.lpfnHook == nullptr;
    seen.templateIsNull = record.lpTemplateName == nullptr;
    return seen;
}

// The NUL needs room too: a buffer of 16 takes at most 15 characters. On failure nothing is
// written.
bool Put(const std::string& text, char* buffer, std::uint32_t size) {
    if (!buffer || text.size() + 1 > size) return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

}  // namespace

void InstallFakeSaveDialog(const std::shared_ptr<SaveDialogScript>& script) {
    dialogs::InstallSaveFileDialog([script](dialogs::OPENFILENAMEA& record) -> std::int32_t {
        // Recorded before onShow and before any answer is written, so the buffers are seen as the
        // caller passed them.
        script->calls.push_back(Read(record));
        if (script->onShow) script->onShow(record);
        // A cancelled dialog returns here, leaving the caller's buffers as they are apart from
        // what onShow did.
        if (script->result == 0) return 0;
        // The bytes go in without an added NUL, so the script must supply its own terminators.
        if (script->rawFileBuffer) {
            if (!record.lpstrFile) return 0;
            std::size_t bytes =
                std::min<std::size_t>(script->rawFileBuffer->size(), record.nMaxFile);
            std::memcpy(record.lpstrFile, script->rawFileBuffer->data(), bytes);
        } else if (!Put(script->chosenPath, record.lpstrFile, record.nMaxFile)) {
            return 0;
        }
        // The title buffer is optional. If one is given but too small, the call fails although the
        // file buffer has already been filled.
        if (record.lpstrFileTitle &&
            !Put(script->chosenTitle, record.lpstrFileTitle, record.nMaxFileTitle))
            return 0;
        return script->result;
    });
}

}  // namespace fakes
