#pragma once
// Wraps the common save-file dialog: set the public fields, call ShowSave with the owner window,
// read back FileName, FileTitle and InitDir.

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
    std::optional<std::string> InitDir;      // unassigned: the dialog gets a null pointer
    std::int32_t MaxFileSize = 256;

    // True when no file was chosen (cancelled or failed); the fields then keep their values.
    bool ShowSave(toolkit::WindowHandle hWnd);
};
