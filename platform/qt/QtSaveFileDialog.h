// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The common save-file dialog on Qt's QFileDialog, behind dialogs::GetSaveFileNameA. It honours
// the record's owner, title, filter pairs and filter index, initial folder, offered name,
// default extension, file buffer sizes, OFN_OVERWRITEPROMPT and OFN_PATHMUSTEXIST. Paths are in
// the file system's encoding (UTF-8). GUI thread only.

#include <cstdint>

#include "platform/dialogs/CommDlg.h"

namespace qtplatform {

// Makes the Qt dialog the program's save dialog; called once at start-up.
void InstallQtSaveFileDialog();

// Shows the dialog modally for `record`: non-zero when a file was chosen.
std::int32_t RunQtSaveFileDialog(dialogs::OPENFILENAMEA& record);

}  // namespace qtplatform
