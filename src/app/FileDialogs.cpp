/*
 * Sets up Qt's own file dialog with Japanese locale and columns, and runs it as a folder chooser.
 * A proxy model between the dialog and its file system model replaces the display texts of type,
 * date and headers and passes everything else through.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

QLocale Japanese() { return QLocale(QLocale::Japanese, QLocale::Japan); }

// The file list's columns as the dialog shows them, with the kind of an entry
// and its date in Japanese (name and size pass unchanged).
class JapaneseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        // Null when the source is not a file system model; the texts then pass unchanged.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
        // The file system model understands only its own indexes, so the proxy's index is
        // translated first.
        const QModelIndex source = mapToSource(index);
        if (index.column() == kTypeColumn) {
            if (files->isDir(source)) return QStringLiteral("フォルダー");
            // Only the part after the last dot counts: "a.tar.gz" gives "gz ファイル".
            const QString suffix = files->fileInfo(source).suffix();
            return suffix.isEmpty() ? QStringLiteral("ファイル") : suffix + QStringLiteral(" ファイル");
        }
        if (index.column() == kDateColumn)
            return Japanese().toString(files->lastModified(source), QStringLiteral("yyyy/MM/dd HH:mm"));
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
                case 0: return QStringLiteral("名前");
                case 1: return QStringLiteral("サイズ");
                case kTypeColumn: return QStringLiteral("種類");
                case kDateColumn: return QStringLiteral("更新日時");
                default: break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    // These follow the column order of QFileSystemModel: name, size, type, date.
    static constexpr int kTypeColumn = 2;
    static constexpr int kDateColumn = 3;
};

}  // namespace

void MakeJapaneseFileDialog(QFileDialog& dlg) {
    // The proxy model has no effect on a native dialog, so that one is switched off.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setLocale(Japanese());
    // The dialog is the proxy's parent and deletes it.
    dlg.setProxyModel(new JapaneseFileColumns(&dlg));
}

QString ChooseFolderInJapanese(QWidget* parent, const QString& title, const QString& initial) {
    QFileDialog dlg(parent, title, initial);
    MakeJapaneseFileDialog(dlg);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().constFirst();
}
