// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The GDI calls a test can make fail as they fail when the system runs out of resources. The
// program never fails them: InjectedFailure answers false here, and only the tests' seam library
// (tests/seams) links in an answer of its own, which takes the place of this one.

namespace gdi {

enum class Operation { CreateCompatibleDC, CreateDIBSection, SelectObject };

// True when this call of `operation` is to fail.
bool InjectedFailure(Operation operation);

}  // namespace gdi
