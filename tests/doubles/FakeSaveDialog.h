// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A recording save-file dialog: installed behind dialogs::GetSaveFileNameA, it keeps what each
// call was handed (read the way the system reads the record) and answers as the test scripted.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/CommDlg.h"

namespace fakes {

// One dialog call as the dialog saw it. Strings are nullopt for null pointers.
struct SeenSaveDialog {
    std::uint32_t lStructSize = 0;
    toolkit::WindowHandle owner = 0;
    std::intptr_t hInstance = 0;
    std::optional<std::string> filter;  // the list up to and including its double NUL
    bool customFilterIsNull = false;
    std::uint32_t nMaxCustFilter = 0;
    std::uint32_t filterIndex = 0;
    std::optional<std::string> file;  // the whole file buffer, nMaxFile bytes
    std::uint32_t maxFile = 0;
    std::optional<std::string> fileTitle;  // the whole title buffer, nMaxFileTitle bytes
    std::uint32_t maxFileTitle = 0;
    std::optional<std::string> initialDir;
    std::optional<std::string> title;
    std::uint32_t flags = 0;
    std::optional<std::string> defaultExt;
    std::intptr_t custData = 0;
    bool hookIsNull = false;
    bool templateIsNull = false;
};

struct SaveDialogScript {
    // What GetSaveFileNameA returns: non-zero = a file was chosen.
    std::int32_t result = 1;
    // On a choice: the path written into the file buffer and the name into the title buffer,
    // each with its NUL. A path that does not fit makes the call fail (0), as the system does.
    std::string chosenPath = "/tmp/capture.jpg";
    std::string chosenTitle = "capture.jpg";
    // Instead of chosenPath: these bytes copied into the file buffer as they are (cut to its
    // size), for answers with several NUL-separated names.
    std::optional<std::string> rawFileBuffer;
    // Runs while the dialog is "open", before it answers.
    std::function<void(dialogs::OPENFILENAMEA&)> onShow;

    std::vector<SeenSaveDialog> calls;
};

// Installs the double behind GetSaveFileNameA.
void InstallFakeSaveDialog(const std::shared_ptr<SaveDialogScript>& script);

}  // namespace fakes
