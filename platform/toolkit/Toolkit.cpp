// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/Toolkit.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "platform/toolkit/EventGuard.h"
#include "platform/toolkit/Logging.h"

namespace toolkit {

namespace {
// Holds the one installed toolkit and turns exceptions into text for its message box.
// InstallToolkit must come before CurrentToolkit, which throws std::logic_error while the shared
// slot is empty. ReportUnexpectedFailure logs the exception, shows its description and then ends
// the program through that toolkit.
std::shared_ptr<Toolkit>& Installed() {
    static std::shared_ptr<Toolkit> toolkit;
    return toolkit;
}
}  // namespace

void InstallToolkit(std::shared_ptr<Toolkit> toolkit) {
    Installed() = std::move(toolkit);
}

Toolkit& CurrentToolkit() {
    if (!Installed()) throw std::logic_error("no window toolkit installed");
    return *Installed();
}

std::string DescribeFailure(const std::exception& failure) {
    // The pointer form of the cast gives null for other exceptions, which then get the text
    // without a number.
    if (auto* error = dynamic_cast<const PlatformError*>(&failure)) {
        // Run-time error numbers are small; an HRESULT is shown signed with its hex form, as
        // "-2147467259 (80004005)".
        char number[48];
        if (error->Number() < 0)
            std::snprintf(number, sizeof number, "%" PRId32 " (%08" PRIX32 ")", error->Number(),
                          static_cast<std::uint32_t>(error->Number()));
        else
            std::snprintf(number, sizeof number, "%" PRId32, error->Number());
        return std::string("Run-time error '") + number + "':\r\n\r\n" + error->Description();
    }
    return std::string("Run-time error:\r\n\r\n") + failure.what();
}

void ReportUnexpectedFailure(const std::exception& failure) {
    // Logging comes first because CurrentToolkit throws when nothing is installed, and the failure
    // would then go unlogged.
    logging::Logger(logging::Area::Ui, "unexpected failure").Warning("%s", failure.what());
    Toolkit& toolkit = CurrentToolkit();
    toolkit.MessageBox(DescribeFailure(failure), MessageIcon::Critical);
    toolkit.EndProgram(1);
}

}  // namespace toolkit
