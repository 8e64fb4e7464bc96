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
    struct Record {
        std::uint32_t lStructSize = 0;
        toolkit::WindowHandle hwndOwner = 0;
        std::intptr_t hInstance = 0;
        std::optional<std::string> lpstrFilter;
        std::optional<std::string> lpstrCustomFilter;
        std::uint32_t nMaxCustFilter = 0;
        std::uint32_t nFilterIndex = 0;
        std::optional<std::string> lpstrFile;
        std::uint32_t nMaxFile = 0;
        std::optional<std::string> lpstrFileTitle;
        std::uint32_t nMaxFileTitle = 0;
        std::optional<std::string> lpstrInitialDir;
        std::optional<std::string> lpstrTitle;
        std::uint32_t Flags = 0;
        std::uint16_t nFileOffset = 0;
        std::uint16_t nFileExtension = 0;
        std::optional<std::string> lpstrDefExt;
        std::intptr_t lCustData = 0;
        std::optional<std::string> lpTemplateName;
    };

    void FillRecord(toolkit::WindowHandle hWnd);
    void ReadRecord();

    Record record_;
};
