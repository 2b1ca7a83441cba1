// What CFile's open asks of the system, seen through the system itself; and the exceptions'
// reports in a program that, like this one, links the framework's core without an application.
#include <gtest/gtest.h>

#include "bmpfixture.h"
#include "windowdriver.h"

#include <afxwin.h>

namespace {

TEST(FileOnWindows, AnOpenFileIsSharedWithNoOneElse) {
  // Declared before the CFile objects and so destroyed after them.
  fixture::ScratchDir dir;
  const auto path = dir.Write("held.bmp", fixture::Pattern(10));
  CFile file;
  ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));

  // This opener offers to share reading and writing, so a refusal can only come from the share
  // mode of the handle that CFile holds.
  HANDLE other = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(INVALID_HANDLE_VALUE, other);
  EXPECT_EQ(DWORD{ERROR_SHARING_VIOLATION}, GetLastError());
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);

  // The framework's own failure path: Open gives FALSE and leaves the cause in the record instead
  // of raising it.
  CFile second;
  CFileException record;
  EXPECT_FALSE(second.Open(path.wstring().c_str(), CFile::modeRead, &record));
  EXPECT_EQ(CFileException::sharingViolation, record.m_cause);

  file.Close();
  // Uses the object whose open has just failed, so a failed Open must leave it fit for another
  // try.
  EXPECT_TRUE(second.Open(path.wstring().c_str(), CFile::modeRead)) << "closed, the file is free again";
}

TEST(FileOnWindows, AFileHeldWithoutSharingCannotBeOpened) {
  fixture::ScratchDir dir;
  const auto path = dir.Write("held.bmp", fixture::Pattern(10));
  // Share mode 0 refuses any later open while this handle lives, whatever access or sharing that
  // open asks for.
  HANDLE holder = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  CFile file;
  EXPECT_FALSE(file.Open(path.wstring().c_str(), CFile::modeRead));
  CloseHandle(holder);
}

TEST(FileOnWindows, TheHandleIsInheritableAndTheDestructorClosesIt) {
  fixture::ScratchDir dir;
  const auto path = dir.Write("data.bin", fixture::Pattern(10));
  HANDLE handle;
  {
    CFile file;
    ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
    handle = file.m_hFile;
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(handle, &flags));
    // With this bit set, a child process created with handle inheritance gets the file's handle
    // too.
    EXPECT_TRUE(flags & HANDLE_FLAG_INHERIT);
  }
  // DeleteFileW fails while a handle that does not share deletion is open, so success here means
  // that no such handle outlived the block.
  EXPECT_TRUE(DeleteFileW(path.wstring().c_str())) << "the destructor closed the file";
}

TEST(FileOnWindows, NamesAreRelativeToTheCurrentDirectory) {
  fixture::ScratchDir dir;
  dir.Write("QV_01.bmp", fixture::Pattern(3));
  WCHAR old[MAX_PATH];
  // The current directory belongs to the whole process, so it is saved here and put back before
  // the result is checked.
  GetCurrentDirectoryW(MAX_PATH, old);
  ASSERT_TRUE(SetCurrentDirectoryW(dir.path().wstring().c_str()));
  CFile file;
  CFileException record;
  const BOOL opened = file.Open(L".\\QV_01.bmp", CFile::modeRead);
  file.Close();
  SetCurrentDirectoryW(old);
  EXPECT_TRUE(opened);
}

TEST(ExceptionsOnWindows, ReportWithoutAnApplicationInABoxNamedAfterTheExecutable) {
  HWND box = nullptr;
  driver::MessageBoxSeen seen;
  driver::Script script;
  // The condition also stores the window it finds in box, which the next step reads.
  script.WaitFor([&] { return (box = driver::FindMessageBox()) != nullptr; }).Do([&] {
    seen = driver::ReadMessageBox(box);
    driver::DismissMessageBox(box);
  });
  // ReportError does not return until its box is closed, so the script that closes it must be
  // running first.
  script.Start();
  const CFileException e(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, L"C:\\QV_01.bmp");
  EXPECT_EQ(IDOK, e.ReportError());
  EXPECT_TRUE(script.Finished());
  wchar_t text[512];
  // The expected text is asked of the exception itself, so the comparison holds in any system
  // language.
  ASSERT_TRUE(e.GetErrorMessage(text, 512));
  EXPECT_EQ(text, seen.text);
  EXPECT_EQ(L"image_gdi_tests", seen.caption);
  EXPECT_EQ(LoadIconW(nullptr, IDI_EXCLAMATION), seen.icon) << "MB_OK names no icon";
  EXPECT_EQ(nullptr, seen.owner);
}

}  // namespace
