// Quenvale's main dialog.
#include "quenvaledlg.h"

#include <memory>

#include "greydither.h"
#include "mydib.h"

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

// Compute: reads both pictures, dithers the first into the second, draws them. Whatever an
// exception leaves behind is released on the way out: the objects are owned by unique_ptr.
void CQuenvaleDlg::OnBnClickedOk() {
  std::unique_ptr<CFile> pFile1(new CFile());
  if (!pFile1->Open(_T(".\\QV_01.bmp"), 0, NULL)) {
    AfxMessageBox(_T("QV_01.bmp File Open Error "), 0, 0);
    return;
  }
  std::unique_ptr<CFile> pFile2(new CFile());
  if (!pFile2->Open(_T(".\\QV_02.bmp"), 0, NULL)) {
    AfxMessageBox(_T("QV_02.bmp File Open Error "), 0, 0);
    pFile1->Close();
    return;
  }

  std::unique_ptr<CMyDIB> pDIB1(new CMyDIB());
  std::unique_ptr<CMyDIB> pDIB2(new CMyDIB());
  const BOOL bRead1 = pDIB1->Read(pFile1.get());
  const BOOL bRead2 = pDIB2->Read(pFile2.get());
  if (!bRead1 || !bRead2 || !CanCompute(*pDIB1, *pDIB2)) {
    pDIB1.reset();
    pDIB2.reset();
    pFile1->Close();
    pFile2->Close();
    return;
  }

  {
    CClientDC dc(GetDlgItem(IDC_SOURCE_FRAME));
    StretchDIBits(dc.m_hDC, 1, 1, 512, 512, 1, 1, 512, 512, pDIB1->m_pBits, pDIB1->m_pBMI,
                  DIB_RGB_COLORS, SRCCOPY);
  }

  pDIB1->CopyRows(1);
  pDIB2->CopyRows(1);
  ConvertToGrey(pDIB1.get());
  const int aryQuenvale[3][3] = {{28, 255, 57}, {142, 113, 227}, {170, 198, 85}};
  DitherWithMatrix(pDIB1.get(), pDIB2.get(), aryQuenvale);
  pDIB1->CopyRows(2);
  pDIB2->CopyRows(2);

  CClientDC dc(GetDlgItem(IDC_RESULT_FRAME));
  StretchDIBits(dc.m_hDC, 1, 1, 512, 512, 1, 1, 512, 512, pDIB2->m_pBits, pDIB2->m_pBMI,
                DIB_RGB_COLORS, SRCCOPY);

  pDIB1.reset();
  pDIB2.reset();
  pFile1->Close();
  pFile2->Close();
  pFile1.reset();
  pFile2.reset();
}
