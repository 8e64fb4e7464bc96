// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The add-camera dialog "Add new camera": lists the video input devices present now, sorted
// for the user's language without regard to letter case (QLocale() decides), and hands the user's
// choice back in Oked and CameraName. Each showing rebuilds the list. It only hides itself (its
// buttons, Esc, the close box), so it stays loaded with its fields between showings until the main
// window deletes it. GUI thread only.

#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

class Form2 : public QDialog {
    Q_OBJECT

public:
    // `owner` is the main window; the dialog is shown modally over it.
    explicit Form2(QWidget* owner);

    // True when the dialog was closed by accepting a device.
    bool Oked = false;
    // The accepted device's name; kept through later cancellations.
    std::string CameraName;

    QListWidget* lstFilters = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void Form_Activate();
    void cmdOk_Click();
    void cmdCancel_Click();
    void lstFilters_Click();
    void lstFilters_DblClick();
    // Inserts a name at its place in the locale's case-insensitive order, numbers compared as
    // numbers, after entries that compare equal.
    void AddSorted(const std::string& name);
    // The row that is the obvious choice: the only entry, or the only real camera beside the
    // built-in test camera; -1 when the user has to choose.
    int ObviousChoice() const;
};
