// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "export/CdlSave.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "platform/toolkit/PlatformError.h"

namespace {

using Text = std::optional<std::string>;

// The record as the dialog call takes it: each string copied into a buffer of its own, ended by
// one more NUL, freed when the copy goes.
class DialogCopy {
public:
    template <class Record>
    explicit DialogCopy(const Record& from) {
        dialogs::ForEachField(from, record, [this](const auto& kept, auto& field, auto) {
            if constexpr (std::is_same_v<std::decay_t<decltype(kept)>, Text>)
                field = Buffer(kept);
            else
                field = kept;
        });
    }

    // Back into the instance's record: every string keeps its length and takes the bytes the
    // dialog left in its buffer.
    template <class Record>
    void CopyBack(Record& to) const {
        dialogs::ForEachField(record, to, [](const auto& field, auto& kept, dialogs::FieldWay way) {
            if (way != dialogs::FieldWay::Both) return;
            if constexpr (std::is_same_v<std::decay_t<decltype(kept)>, Text>) {
                if (field && kept) kept->assign(field, kept->size());
            } else {
                kept = field;
            }
        });
    }

    dialogs::OPENFILENAMEA record;

private:
    char* Buffer(const Text& text) {
        if (!text) return nullptr;
        std::vector<char>& buffer = buffers_.emplace_back(text->begin(), text->end());
        buffer.push_back('\0');
        return buffer.data();
    }

    std::vector<std::vector<char>> buffers_;
};

}  // namespace

CdlSave::CdlSave() {
    record_.lStructSize = 76;
    record_.hInstance = dialogs::ProgramInstance();
}

bool CdlSave::ShowSave(toolkit::WindowHandle hWnd) {
    FillRecord(hWnd);
    std::int32_t chosen;
    {
        DialogCopy copy(record_);
        chosen = dialogs::GetSaveFileNameA(copy.record);
        copy.CopyBack(record_);
    }
    bool result = chosen == 0;
    if (chosen != 0) ReadRecord();
    return result;
}

void CdlSave::FillRecord(toolkit::WindowHandle hWnd) {
    record_.hwndOwner = hWnd;
    // Description and pattern pairs separated by NULs; the extra NUL and the string's own end
    // make the double NUL that ends the list.
    std::string filter = Filter;
    std::replace(filter.begin(), filter.end(), '|', '\0');
    filter.push_back('\0');
    record_.lpstrFilter = std::move(filter);
    record_.nFilterIndex = static_cast<std::uint32_t>(FilterIndex);
    // The offered name padded with NULs to the file buffer's size.
    if (MaxFileSize < 0 || FileTitle.size() > static_cast<std::size_t>(MaxFileSize))
        throw toolkit::PlatformError(toolkit::kInvalidArgument, "CdlSave",
                                     "Invalid procedure call or argument");
    record_.lpstrFile = FileTitle + std::string(MaxFileSize - FileTitle.size(), '\0');
    record_.nMaxFile = static_cast<std::uint32_t>(MaxFileSize);
    record_.lpstrFileTitle = std::string(256, '\0');
    record_.nMaxFileTitle = 256;
    record_.lpstrInitialDir = InitDir;
    record_.lpstrTitle = DialogTitle;
    record_.Flags = static_cast<std::uint32_t>(Flags);
    record_.lpstrDefExt = DefaultExt;
}

void CdlSave::ReadRecord() {
    // Steered by the public Flags, not by what the dialog left in the record.
    FileName = record_.lpstrFile.value_or("");
    FileTitle = "";
    if ((Flags & dialogs::OFN_ALLOWMULTISELECT) == 0) {
        FileName = FileName.substr(0, FileName.find('\0'));
        if ((Flags & dialogs::OFN_NOVALIDATE) == 0) {
            std::string title = record_.lpstrFileTitle.value_or("");
            FileTitle = title.substr(0, title.find('\0'));
        }
    }
    InitDir = record_.lpstrInitialDir;
}
