// Quenvale's main dialog: two picture frames, "Compute" and "Cancel".
#pragma once

#include <afxwin.h>

#include "resource.h"

class CQuenvaleDlg : public CDialog {
 public:
  explicit CQuenvaleDlg(CWnd* pParent = nullptr);

  enum { IDD = IDD_QUENVALE_DIALOG };

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  HICON m_hIcon;  // the application icon, shared: never destroyed

  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();

  DECLARE_MESSAGE_MAP()

 public:
  afx_msg void OnBnClickedOk();
};
