// Quenvale's main dialog.
#include "quenvaledlg.h"

BEGIN_MESSAGE_MAP(CQuenvaleDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_BN_CLICKED(IDOK, &CQuenvaleDlg::OnBnClickedOk)
END_MESSAGE_MAP()

CQuenvaleDlg::CQuenvaleDlg(CWnd* pParent) : CDialog(CQuenvaleDlg::IDD, pParent) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

void CQuenvaleDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CQuenvaleDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  SetIcon(m_hIcon, TRUE);   // large icon
  SetIcon(m_hIcon, FALSE);  // small icon

  return TRUE;  // the focus goes to the first control with a tab stop
}

// Minimized, the dialog draws its icon centred in the client area; otherwise the framework
// paints it as usual.
void CQuenvaleDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);

    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    int x = (rect.Width() - cxIcon + 1) / 2;
    int y = (rect.Height() - cyIcon + 1) / 2;

    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

// The cursor shown while the minimized window is dragged.
HCURSOR CQuenvaleDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CQuenvaleDlg::OnBnClickedOk() {
  // Compute: reads both pictures, dithers the first into the second, draws them.
}
