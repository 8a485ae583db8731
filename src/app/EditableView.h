// A view's own edit commands (元に戻す, 切り取り, コピー, 貼り付け ...): each
// view says which it can carry out now and carries them out; the main window's
// commands go to the view shown.
#pragma once

class CEditableView {
public:
    virtual ~CEditableView() = default;
    // Whether the edit command id (cmd::EditUndo, EditCut, ...) can be carried out now.
    virtual bool CanEdit(int id) const = 0;
    // Carries out the edit command id; nothing when it cannot be.
    virtual void OnEdit(int id) = 0;
};
