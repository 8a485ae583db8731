/*
 * Builds the CSV grid on the first initial update, wires it to the frame's command states, and
 * passes settings and execute requests on to the view's own dialog.
 */
#include "GridViewDemoView.h"

#include <QVBoxLayout>

#include "GridCtrl.h"
#include "MainFrame.h"
#include "ViewPsetHost.h"

CGridViewDemoView::CGridViewDemoView(CMainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    m_pDlgPset = std::make_unique<ViewDialogPset>(frame, *this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CGridViewDemoView::OnInitialUpdate() {
    if (!m_pGridCtrl) {
        m_pGridCtrl = new CGridCtrl(this);
        m_pGridCtrl->setObjectName(QStringLiteral("grid_100"));
        m_pGridCtrl->SetEditable(true);
        m_pGridCtrl->EnableDragAndDrop(true);
        layout()->addWidget(m_pGridCtrl);
        connect(m_pGridCtrl, &CGridCtrl::commandStatesChanged, &frame_, &CMainFrame::UpdateCommandStates);
    }
    tessellan::FrameState& st = frame_.State();
    if (st.m_bCsvFileLoaded == 1) {
        tessellan::NoteCsvFileTakenOver(st);
        frame_.OnViewCsvList();
        // OnViewCsvList reads this flag as a sign of new text and refills the grid, so it is
        // cleared only afterwards.
        st.m_bCsvFileLoaded = 0;
    }
}

// Defined here because unique_ptr needs the complete ViewDialogPset, which the header only
// declares.
CGridViewDemoView::~CGridViewDemoView() = default;

void CGridViewDemoView::OnProjectSettings() {
    emit frame_.projectSettingsRequested(this);
    m_pDlgPset->Open(frame_);
}

void CGridViewDemoView::OnUpdateAndExecute() { m_pDlgPset->UpdateAndExecute(frame_); }
