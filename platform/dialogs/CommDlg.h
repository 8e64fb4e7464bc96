#pragma once
// The common save-file dialog, in its ANSI form: an OPENFILENAME record whose strings are in the
// locale's encoding (UTF-8). The real dialog is Qt's QFileDialog (platform/qt); tests install a
// double that reads and fills the record.

#include <cstdint>
#include <functional>

#include "platform/toolkit/Toolkit.h"

namespace dialogs {

constexpr std::int32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr std::int32_t OFN_NOVALIDATE = 0x100;
constexpr std::int32_t OFN_ALLOWMULTISELECT = 0x200;
constexpr std::int32_t OFN_PATHMUSTEXIST = 0x800;
constexpr std::int32_t OFN_SHAREAWARE = 0x4000;
constexpr std::int32_t OFN_EXPLORER = 0x80000;
constexpr std::int32_t OFN_LONGNAMES = 0x200000;

// The record in its 76-byte ANSI form (lStructSize 76); pointers are native here.
struct OPENFILENAMEA {
    std::uint32_t lStructSize = 0;
    toolkit::WindowHandle hwndOwner = 0;
    std::intptr_t hInstance = 0;
    const char* lpstrFilter = nullptr;  // pairs separated by NUL, ended by a double NUL
    char* lpstrCustomFilter = nullptr;
    std::uint32_t nMaxCustFilter = 0;
    std::uint32_t nFilterIndex = 0;  // 1-based
    char* lpstrFile = nullptr;       // in: offered name; out: chosen path
    std::uint32_t nMaxFile = 0;
    char* lpstrFileTitle = nullptr;  // out: chosen name without folder
    std::uint32_t nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    std::uint32_t Flags = 0;
    std::uint16_t nFileOffset = 0;
    std::uint16_t nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
    std::intptr_t lCustData = 0;
    void* lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

// The program's module instance handle, for the record's hInstance.
std::intptr_t ProgramInstance();

// Non-zero when the user chose a file; 0 on cancel or failure. A chosen file writes the path into
// lpstrFile and the bare name into lpstrFileTitle (each ended by a NUL, within nMaxFile and
// nMaxFileTitle bytes; a path that does not fit gives 0). Modal; GUI thread only.
using SaveFileDialog = std::function<std::int32_t(OPENFILENAMEA& record)>;
// Chooses the dialog once: Qt's at start-up, a double in tests. With none installed the call
// fails (0).
void InstallSaveFileDialog(SaveFileDialog dialog);
std::int32_t GetSaveFileNameA(OPENFILENAMEA& record);

}  // namespace dialogs
