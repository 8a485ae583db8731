#include "QuorbDoc.h"

#include "DialogOU.h"
#include "MainFrame.h"
#include "QuorbView.h"
#include "TextConv.h"

void CQuorbDoc::UpdateAllViews() {
    if (CQuorbView* view = frame_.BrowserView()) view->OnUpdate();
}

void CQuorbDoc::OnFileOpenUrl() {
    CDialogOU dlg(frame_, &frame_);
    if (dlg.exec() != QDialog::Accepted) return;
    tessellan::FrameState& st = frame_.State();
    st.m_strCurrentUrl = dlg.m_strUrl;
    st.m_bNavigatePending = 1;
    UpdateAllViews();
}
