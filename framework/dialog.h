// CDialog: a dialog box built by the system's dialog manager from a template resource, run
// modally by the framework's own loop.
#pragma once

#include "wnd.h"

// The direction and the dialog of one data exchange between controls and members.
class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
  CWnd* m_pDlgWnd;
};

class CDialog : public CWnd {
 public:
  // A dialog for template nIDTemplate of the application's resources, owned by pParentWnd
  // (null: the application's main window, if that is another window). Creates no window.
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // Destroys the window if it still exists.
  ~CDialog() override;

  // Creates the window, runs the modal loop until EndDialog and destroys the window; returns
  // EndDialog's result, or -1 when the window could not be created.
  virtual INT_PTR DoModal();
  // Ends the modal loop; DoModal returns nResult.
  void EndDialog(int nResult);
  // Runs DoDataExchange in the given direction; TRUE when it succeeded.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // Initialises the controls from the members when the window is created; TRUE lets the
  // dialog manager give the focus to the first control with a tab stop.
  virtual BOOL OnInitDialog();

  // F1 without Shift, Ctrl or Alt sends ID_HELP to the main window; the dialog manager gets the
  // dialog's other messages (Tab, Enter, Escape, mnemonics).
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The dialog's own map first; commands that it does not handle go on to the application.
  BOOL OnCmdMsg(UINT nID, int nCode) override;

 protected:
  // IDOK: takes the data from the controls and ends the dialog with IDOK.
  virtual void OnOK();
  // IDCANCEL: ends the dialog with IDCANCEL.
  virtual void OnCancel();

  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()

 private:
  static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
  HWND ModalOwner() const;
  void RunModalLoop();

  bool m_bEndModal;
  INT_PTR m_nModalResult;
};
