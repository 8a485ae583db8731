/*
 * Blocks its caller in a nested event loop until the user closes the box.
 */
#include "MessageBoxSink.h"

#include <QMessageBox>

#include "QtText.h"

void MessageBoxSink::Show(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessellan"), ToQ(text), QMessageBox::Ok, parent_);
    box.exec();
}
