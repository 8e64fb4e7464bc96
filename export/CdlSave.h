// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Wraps the common save-file dialog: set the public fields, call ShowSave with the owner window,
// read back FileName, FileTitle and InitDir. Strings are UTF-8. GUI thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialogs/CommDlg.h"
#include "platform/toolkit/Toolkit.h"

class CdlSave {
public:
    CdlSave();

    std::optional<std::string> DefaultExt;   // unassigned: the dialog gets a null pointer
    std::optional<std::string> DialogTitle;  // unassigned: the dialog gets a null pointer
    std::string FileName;
    std::string FileTitle;
    std::string Filter = "All files (*.*)|*.*";
    std::int32_t FilterIndex = 1;
    std::int32_t Flags = 0;
    std::optional<std::string> InitDir;  // unassigned: the dialog gets a null pointer
    std::int32_t MaxFileSize = 256;

    // True when no file was chosen (cancelled or failed); the fields then keep their values.
    // Raises toolkit::PlatformError 5 before the dialog when FileTitle is longer than
    // MaxFileSize bytes.
    bool ShowSave(toolkit::WindowHandle hWnd);

private:
    // The dialog record as the instance keeps it between calls. Strings hold the bytes the
    // dialog sees, embedded NULs included; nullopt is a null pointer.
    using Record = dialogs::OpenFileName<std::optional<std::string>, std::optional<std::string>>;

    void FillRecord(toolkit::WindowHandle hWnd);
    void ReadRecord();

    Record record_;
};
