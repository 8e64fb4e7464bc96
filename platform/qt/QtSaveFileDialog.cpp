// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtSaveFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <cstring>

#include "platform/qt/WindowHandles.h"

namespace qtplatform {

namespace {

// Qt's own dialog (not the desktop's), so that every part of the record is honoured the same
// way everywhere; it refuses a folder that does not exist when the record asks for that.
class SaveFileDialog : public QFileDialog {
public:
    explicit SaveFileDialog(QWidget* owner) : QFileDialog(owner) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::DontUseNativeDialog);
        // The descriptions already name their patterns, as the record's filter pairs do.
        setOption(QFileDialog::HideNameFilterDetails);
    }

    bool pathMustExist = false;

    void accept() override {
        const QStringList files = selectedFiles();
        if (pathMustExist && !files.isEmpty()) {
            QFileInfo chosen(files.first());
            if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nThe folder does not exist.\nCheck the path and "
                                        "try again.")
                                         .arg(QDir::toNativeSeparators(chosen.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

// "Description\0pattern;pattern\0...\0\0" as Qt name filters "Description (pattern pattern)",
// and the descriptions alone.
QStringList NameFilters(const char* list, QStringList& descriptions) {
    QStringList filters;
    if (!list) return filters;
    while (*list) {
        QString description = QString::fromUtf8(list);
        list += std::strlen(list) + 1;
        if (!*list) break;  // a description without its pattern ends the list
        QStringList patterns = QString::fromUtf8(list).split(';', Qt::SkipEmptyParts);
        list += std::strlen(list) + 1;
        for (QString& pattern : patterns) pattern = pattern.trimmed();
        filters << description + QStringLiteral(" (") + patterns.join(' ') + QLatin1Char(')');
        descriptions << description.trimmed();
    }
    return filters;
}

// Copies `text` and its NUL into a buffer of `capacity` bytes; false when it does not fit.
bool Put(const QByteArray& text, char* buffer, std::uint32_t capacity) {
    if (static_cast<std::size_t>(text.size()) + 1 > capacity) return false;
    std::memcpy(buffer, text.constData(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

}  // namespace

std::int32_t RunQtSaveFileDialog(dialogs::OPENFILENAMEA& record) {
    if (!record.lpstrFile || record.nMaxFile == 0) return 0;

    QPointer<SaveFileDialog> dialog =
        new SaveFileDialog(toolkit::WidgetFromHandle(record.hwndOwner));
    if (record.lpstrTitle && *record.lpstrTitle)
        dialog->setWindowTitle(QString::fromUtf8(record.lpstrTitle));  // else Qt's "Save As"
    if (!(record.Flags & dialogs::OFN_OVERWRITEPROMPT))
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->pathMustExist = (record.Flags & dialogs::OFN_PATHMUSTEXIST) != 0;

    QStringList descriptions;
    const QStringList filters = NameFilters(record.lpstrFilter, descriptions);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        qsizetype index = record.nFilterIndex;
        dialog->selectNameFilter(
            filters.value(index >= 1 && index <= filters.size() ? index - 1 : 0));
    }
    if (record.lpstrDefExt) dialog->setDefaultSuffix(QString::fromUtf8(record.lpstrDefExt));

    // The offered name may carry a folder of its own, which then wins over the initial folder.
    QString folder = record.lpstrInitialDir && *record.lpstrInitialDir
                         ? QFile::decodeName(record.lpstrInitialDir)
                         : QDir::currentPath();
    QString offered =
        QFile::decodeName(QByteArray(record.lpstrFile, strnlen(record.lpstrFile, record.nMaxFile)));
    if (offered.contains('/')) {
        QFileInfo offeredPath(QDir(folder), offered);
        folder = offeredPath.absolutePath();
        offered = offeredPath.fileName();
    }
    dialog->setDirectory(folder);
    if (!offered.isEmpty()) dialog->selectFile(offered);

    int answer = dialog->exec();
    if (!dialog) return 0;  // the owner went away while the dialog was open
    const QStringList files = dialog->selectedFiles();
    const QString selectedFilter = dialog->selectedNameFilter();
    delete dialog;
    if (answer != QDialog::Accepted || files.isEmpty()) return 0;

    const QByteArray path = QFile::encodeName(files.first());
    const qsizetype nameAt = path.lastIndexOf('/') + 1;
    const QByteArray name = path.mid(nameAt);
    if (!Put(path, record.lpstrFile, record.nMaxFile)) return 0;
    if (record.lpstrFileTitle && !Put(name, record.lpstrFileTitle, record.nMaxFileTitle)) return 0;
    record.nFileOffset = static_cast<std::uint16_t>(nameAt);
    qsizetype dot = name.lastIndexOf('.');
    record.nFileExtension = static_cast<std::uint16_t>(dot < 0 ? path.size() : nameAt + dot + 1);
    // Depending on the Qt version the chosen filter comes back whole or as its description.
    qsizetype chosenFilter = filters.indexOf(selectedFilter);
    if (chosenFilter < 0) chosenFilter = descriptions.indexOf(selectedFilter);
    if (chosenFilter >= 0) record.nFilterIndex = static_cast<std::uint32_t>(chosenFilter + 1);
    return 1;
}

void InstallQtSaveFileDialog() {
    dialogs::InstallSaveFileDialog(&RunQtSaveFileDialog);
}

}  // namespace qtplatform
