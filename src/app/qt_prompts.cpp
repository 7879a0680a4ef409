/*
 * Serves the Prompts questions with Qt's own file dialogs and message boxes, each parented to
 * whichever window is active at the time. Both file dialogs go through run_dialog, so a cancelled
 * dialog gives an empty path and an accepted one gives its first selected file.
 */
#include "app/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// value(0) gives an empty string rather than failing when nothing is selected, so a caller sees
// that the same way as a cancel.
QString run_dialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString QtPrompts::open_file(const QStringList& filters) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    return run_dialog(dialog);
}

QString QtPrompts::save_file(const QString& filter, const QString& default_suffix) {
    // A dialog object rather than the static helper: only the object adds the
    // default suffix to a name typed without one.
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(default_suffix);
    return run_dialog(dialog);
}

void QtPrompts::information(const QString& title, const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), title, text);
}

void QtPrompts::error(const QString& title, const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), title, text);
}
