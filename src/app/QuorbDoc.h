// The document: asks its views to update, and handles the document commands.
#pragma once

#include <QObject>

class CMainFrame;

class CQuorbDoc : public QObject {
    Q_OBJECT
public:
    explicit CQuorbDoc(CMainFrame& frame) : QObject(nullptr), frame_(frame) {}

    // Every view of the document updates itself (the browser view navigates
    // when a navigation is pending).
    void UpdateAllViews();

    // "開く &URL...": the Open-URL dialog; OK navigates to what it holds.
    void OnFileOpenUrl();

private:
    CMainFrame& frame_;
};
