// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/dialogs/CommDlg.h"

#include <utility>

#include "platform/toolkit/Logging.h"

namespace dialogs {

namespace {
SaveFileDialog& Installed() {
    static SaveFileDialog dialog;
    return dialog;
}
}  // namespace

std::intptr_t ProgramInstance() {
    // The load address a program's module handle traditionally has; only its identity matters.
    return 0x400000;
}

void InstallSaveFileDialog(SaveFileDialog dialog) {
    Installed() = std::move(dialog);
}

std::int32_t GetSaveFileNameA(OPENFILENAMEA& record) {
    if (!Installed()) {
        logging::Logger(logging::Area::Ui).Warning("no save-file dialog installed");
        return 0;
    }
    return Installed()(record);
}

}  // namespace dialogs
