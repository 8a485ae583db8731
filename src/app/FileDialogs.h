// The file and folder dialogs in Japanese. The desktop's own dialog speaks
// the system's language (on an English system "Folder" and English month
// names) and cannot be told otherwise, so the program uses Qt's dialog, whose
// texts come from Qt's Japanese catalogue, and shows its type and date
// columns in Japanese itself.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Makes dlg Qt's own dialog with Japanese columns.
void MakeJapaneseFileDialog(QFileDialog& dlg);

// A folder chosen in such a dialog; "" when cancelled.
QString ChooseFolderInJapanese(QWidget* parent, const QString& title, const QString& initial);
