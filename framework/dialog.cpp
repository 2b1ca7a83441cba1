#include "dialog.h"

#include "app.h"

namespace {

// Disables the owner of a modal dialog for the dialog's lifetime, if it was enabled.
class DisabledOwner {
 public:
  explicit DisabledOwner(HWND owner)
      : owner_(owner != nullptr && IsWindowEnabled(owner) ? owner : nullptr) {
    if (owner_ != nullptr) EnableWindow(owner_, FALSE);
  }
  ~DisabledOwner() { Restore(); }
  DisabledOwner(const DisabledOwner&) = delete;
  DisabledOwner& operator=(const DisabledOwner&) = delete;

  void Restore() {
    if (owner_ != nullptr) EnableWindow(owner_, TRUE);
    owner_ = nullptr;
  }

 private:
  HWND owner_;
};

bool KeyDown(int key) { return GetKeyState(key) < 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
  ON_WM_PAINT()
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd), m_bEndModal(false),
      m_nModalResult(-1) {
  m_nIDHelp = nIDTemplate;
}

CDialog::~CDialog() {
  if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

// Every message goes through the framework's window procedure first; what reaches the
// dialog manager's default processing needs nothing from here.
INT_PTR CALLBACK CDialog::DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND CDialog::ModalOwner() const {
  HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
  if (owner == nullptr) {
    CWinThread* thread = AfxGetThread();
    if (thread != nullptr && thread->m_pMainWnd != nullptr && thread->m_pMainWnd != this)
      owner = thread->m_pMainWnd->GetSafeHwnd();
  }
  return owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd != nullptr) return -1;
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(m_nIDTemplate), RT_DIALOG);
  HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  auto dialogTemplate =
      loaded != nullptr ? static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)) : nullptr;
  if (dialogTemplate == nullptr) return -1;

  HWND ownerWindow = ModalOwner();
  DisabledOwner owner(ownerWindow);
  m_bEndModal = false;
  m_nModalResult = -1;
  HWND created;
  {
    AttachOnCreate attach(this);
    created = CreateDialogIndirectParamW(module, dialogTemplate, ownerWindow, DialogProc, 0);
  }
  if (created == nullptr) return -1;
  if (m_hWnd != created) {  // not attached: the framework could not run it
    ::DestroyWindow(created);
    return -1;
  }
  if (!m_bEndModal) RunModalLoop();

  // Hidden and with its owner enabled again before it goes, so that the owner is activated.
  if (m_hWnd != nullptr)
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  owner.Restore();
  DestroyWindow();
  return m_nModalResult;
}

void CDialog::RunModalLoop() {
  MSG msg = {};
  while (!m_bEndModal && m_hWnd != nullptr &&
         PumpMessage(msg, [this](MSG* pMsg) { return PreTranslateMessage(pMsg); })) {
  }
  // WM_QUIT ends the dialog too; the loop outside must still see it.
  if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEndModal = true;
  // Wakes the modal loop when it waits in GetMessage of a nested loop's caller.
  if (m_hWnd != nullptr) PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
    return FALSE;
  }
  return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (m_hWnd == nullptr || (pMsg->hwnd != m_hWnd && !IsChild(m_hWnd, pMsg->hwnd))) return FALSE;
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1 && !KeyDown(VK_SHIFT) &&
      !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
    CWinThread* thread = AfxGetThread();
    CWnd* target = thread != nullptr && thread->m_pMainWnd != nullptr ? thread->m_pMainWnd : this;
    target->SendMessage(WM_COMMAND, ID_HELP, 0);
    return TRUE;
  }
  return IsDialogMessageW(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode) {
  if (CWnd::OnCmdMsg(nID, nCode)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(nID, nCode);
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
