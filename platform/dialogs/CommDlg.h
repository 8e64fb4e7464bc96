// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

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

// The record's fields, declared once for both of its shapes: `Text` holds a string that the
// dialog only reads, `Buffer` one that it may write into. OPENFILENAMEA is the shape the dialog
// call takes; CdlSave keeps its own between calls in owned strings.
template <class Text, class Buffer>
struct OpenFileName {
    std::uint32_t lStructSize = 0;
    toolkit::WindowHandle hwndOwner = 0;
    std::intptr_t hInstance = 0;
    Text lpstrFilter{};  // pairs separated by NUL, ended by a double NUL
    Buffer lpstrCustomFilter{};
    std::uint32_t nMaxCustFilter = 0;
    std::uint32_t nFilterIndex = 0;  // 1-based
    Buffer lpstrFile{};              // in: offered name; out: chosen path
    std::uint32_t nMaxFile = 0;
    Buffer lpstrFileTitle{};  // out: chosen name without folder
    std::uint32_t nMaxFileTitle = 0;
    Text lpstrInitialDir{};
    Text lpstrTitle{};
    std::uint32_t Flags = 0;
    std::uint16_t nFileOffset = 0;
    std::uint16_t nFileExtension = 0;
    Text lpstrDefExt{};
    std::intptr_t lCustData = 0;
    void* lpfnHook = nullptr;
    Text lpTemplateName{};
};

// The record in its 76-byte ANSI form (lStructSize 76); pointers are native here.
using OPENFILENAMEA = OpenFileName<const char*, char*>;

// Whether a field also travels back from the dialog's record into the one it was copied from.
enum class FieldWay { ToDialog, Both };

// Calls visit(from.field, to.field, way) for every field of the record but the hook (which no
// copy hands on), in the record's order: every copy between the record's shapes goes through
// this one list.
template <class From, class To, class Visit>
void ForEachField(From& from, To& to, Visit&& visit) {
    visit(from.lStructSize, to.lStructSize, FieldWay::ToDialog);
    visit(from.hwndOwner, to.hwndOwner, FieldWay::Both);
    visit(from.hInstance, to.hInstance, FieldWay::ToDialog);
    visit(from.lpstrFilter, to.lpstrFilter, FieldWay::Both);
    visit(from.lpstrCustomFilter, to.lpstrCustomFilter, FieldWay::Both);
    visit(from.nMaxCustFilter, to.nMaxCustFilter, FieldWay::Both);
    visit(from.nFilterIndex, to.nFilterIndex, FieldWay::Both);
    visit(from.lpstrFile, to.lpstrFile, FieldWay::Both);
    visit(from.nMaxFile, to.nMaxFile, FieldWay::Both);
    visit(from.lpstrFileTitle, to.lpstrFileTitle, FieldWay::Both);
    visit(from.nMaxFileTitle, to.nMaxFileTitle, FieldWay::Both);
    visit(from.lpstrInitialDir, to.lpstrInitialDir, FieldWay::Both);
    visit(from.lpstrTitle, to.lpstrTitle, FieldWay::Both);
    visit(from.Flags, to.Flags, FieldWay::Both);
    visit(from.nFileOffset, to.nFileOffset, FieldWay::Both);
    visit(from.nFileExtension, to.nFileExtension, FieldWay::Both);
    visit(from.lpstrDefExt, to.lpstrDefExt, FieldWay::Both);
    visit(from.lCustData, to.lCustData, FieldWay::Both);
    visit(from.lpTemplateName, to.lpTemplateName, FieldWay::Both);
}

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
