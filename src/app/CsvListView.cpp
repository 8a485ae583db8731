/*
 * Shows an editable grid beneath a result strip and a legend of the marked cells. These widgets
 * are made in OnInitialUpdate rather than the constructor, and until then the methods that use
 * them return without effect. State that may have been set earlier, such as the last result and
 * the row-height option, is therefore fetched from the frame when they are made. Edit commands
 * pass through CanEdit before they reach the grid.
 */
#include "CsvListView.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

#include "CommandIds.h"
#include "ControlIds.h"
#include "GridCtrl.h"
#include "MainFrame.h"
#include "ProjectSettingsHost.h"
#include "QtText.h"
#include "project/messages.h"

CCsvListView::CCsvListView(CMainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    m_pProjectSettings = std::make_unique<ViewProjectSettings>(frame, *this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CCsvListView::OnInitialUpdate() {
    // The grid pointer stands for all three widgets, so a second call creates nothing. They are
    // children of this view, which deletes them.
    if (!m_pGridCtrl) {
        m_pResult = new QLabel(this);
        m_pResult->setObjectName(QStringLiteral("execute_result"));
        // Keeps any markup characters in the result from being read as formatting.
        m_pResult->setTextFormat(Qt::PlainText);
        m_pResult->setWordWrap(true);
        m_pResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_pResult->setContentsMargins(6, 4, 6, 4);
        // Without this the label paints no background, and the colour chosen in ShowExecuteResult
        // would not be seen.
        m_pResult->setAutoFillBackground(true);
        layout()->addWidget(m_pResult);
        // An earlier result was dropped by ShowExecuteResult while the label did not exist, so it
        // is fetched here.
        ShowExecuteResult(frame_.ExecuteResult(), frame_.ExecuteResultFailed());
        m_pLegend = new QLabel(this);
        m_pLegend->setObjectName(QStringLiteral("marks_legend"));
        m_pLegend->setTextFormat(Qt::RichText);
        m_pLegend->setContentsMargins(4, 2, 4, 2);
        m_pLegend->hide();
        layout()->addWidget(m_pLegend);
        m_pGridCtrl = new CGridCtrl(this);
        m_pGridCtrl->setObjectName(ctl::GridName(ctl::CsvGrid));
        m_pGridCtrl->SetEditable(true);
        m_pGridCtrl->EnableDragAndDrop(true);
        layout()->addWidget(m_pGridCtrl);
        connect(m_pGridCtrl, &CGridCtrl::commandStatesChanged, &frame_, &CMainFrame::UpdateCommandStates);
        // The command may have been toggled before there was a grid to receive it, so its present
        // state is copied.
        if (QAction* fit = frame_.Command(cmd::ViewFitRows)) m_pGridCtrl->SetFitRowHeights(fit->isChecked());
    }
}

CCsvListView::~CCsvListView() = default;

void CCsvListView::ShowCellMarks(const std::vector<tessellan::UsedCell>& cells) {
    if (!m_pGridCtrl) return;
    m_pGridCtrl->SetCellMarks(cells);
    // Gathers the role bits of the cells, so a role gets one legend entry however many cells carry
    // it. An empty list leaves 0, which hides the legend.
    std::uint32_t roles = 0;
    for (const tessellan::UsedCell& c : cells) roles |= c.roles;
    ShowMarkLegend(roles);
}

void CCsvListView::SetFitRowHeights(bool on) {
    if (m_pGridCtrl) m_pGridCtrl->SetFitRowHeights(on);
}

void CCsvListView::ShowMarkLegend(std::uint32_t roles) {
    if (!m_pLegend) return;
    using namespace tessellan;
    // The order of this table is the order of the legend, whatever the values of the role bits.
    static const struct {
        std::uint32_t role;
        const char16_t* name;
    } kNames[] = {{kRoleDate, u"日付"},  {kRoleRacecourse, u"競馬場"},  {kRoleKai, u"回次"},
                  {kRoleNichi, u"日次"}, {kRoleRace, u"レース番号"}, {kRoleHorse, u"馬番"}};
    const auto mark = [](std::uint32_t role, const QString& name) {
        // Both markers are filled by one arg call, so a percent sign in the name is not taken for
        // a marker.
        return QStringLiteral(" <span style=\"background-color:%1\">&nbsp;%2&nbsp;</span>")
            .arg(CGridModel::RoleColor(role).name(), name);
    };
    QString html = QStringLiteral("使用セル:");
    for (const auto& n : kNames)
        if (roles & n.role) html += mark(n.role, QString::fromUtf16(n.name));
    // Index roles are consecutive bits from kRoleIndex1 up: i = 2 tests kRoleIndex1 << 2 and takes
    // its label from kIndexNames[2].
    for (int i = 0; i < kIndexCount; ++i)
        if (roles & (kRoleIndex1 << i)) html += mark(kRoleIndex1 << i, ToQ(kIndexNames[i]));
    m_pLegend->setText(html);
    m_pLegend->setVisible(roles != 0);
}

void CCsvListView::ShowExecuteResult(const QString& text, bool failed) {
    if (!m_pResult) return;
    // A pale green strip after a run that wrote everything, a pale red one
    // when some index stopped.
    QPalette pal = m_pResult->palette();
    pal.setColor(QPalette::Window, failed ? QColor(0xfd, 0xe2, 0xe1) : QColor(0xe3, 0xf4, 0xe1));
    // The text colour is fixed along with the background, since a dark theme's light text would be
    // hard to read on the pale strip.
    pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    m_pResult->setPalette(pal);
    m_pResult->setText(text.isEmpty() ? QString() : QStringLiteral("処理実行の結果: ") + text);
    // An empty text hides the strip, so nothing is shown while there is no result.
    m_pResult->setVisible(!text.isEmpty());
}

void CCsvListView::OnProjectSettings() {
    emit frame_.projectSettingsRequested(this);
    m_pProjectSettings->Open(frame_);
}

void CCsvListView::OnUpdateAndExecute() { m_pProjectSettings->UpdateAndExecute(frame_); }

CProjectSettingsDialog& CCsvListView::ProjectSettings() { return m_pProjectSettings->dlg; }

bool CCsvListView::CanEdit(int id) const {
    if (!m_pGridCtrl) return false;
    switch (id) {
        case cmd::EditCut: return m_pGridCtrl->CanCut();
        case cmd::EditCopy: return m_pGridCtrl->CanCopy();
        case cmd::EditPaste: return m_pGridCtrl->CanPaste();
        case cmd::EditUndo: return m_pGridCtrl->CanUndo();
        case cmd::EditRedo: return m_pGridCtrl->CanRedo();
        default: return false;
    }
}

void CCsvListView::OnEdit(int id) {
    // Repeats the test behind the commands' enabled state, so a command sent while that state is
    // stale does nothing. It also covers the time before the grid exists.
    if (!CanEdit(id)) return;
    switch (id) {
        case cmd::EditCut: m_pGridCtrl->OnEditCut(); break;
        case cmd::EditCopy: m_pGridCtrl->OnEditCopy(); break;
        case cmd::EditPaste: m_pGridCtrl->OnEditPaste(); break;
        case cmd::EditUndo: m_pGridCtrl->OnEditUndo(); break;
        case cmd::EditRedo: m_pGridCtrl->OnEditRedo(); break;
        default: break;
    }
}
