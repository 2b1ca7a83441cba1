// CFile and the framework's exceptions, as the image reader and the Compute command use them.
#include <gtest/gtest.h>

#include "bmpfixture.h"

#include <afxwin.h>

namespace {

// Writes known bytes into a scratch directory and checks CFile against them: handle, positions,
// counts and the error record. Tests without the fixture then raise the framework's exceptions and
// check their text, their type and who frees them, along with the new handler and CRect's
// arithmetic. Exceptions travel as pointers, so each handler that catches one calls Delete. Each
// fixture test gets a new object and thus a directory of its own.
class FileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const fixture::Bytes& bytes) { return dir_.Write("data.bin", bytes); }

  fixture::ScratchDir dir_;
};

TEST_F(FileTest, ANewObjectHoldsNoHandle) {
  CFile* file = new CFile;
  EXPECT_EQ(INVALID_HANDLE_VALUE, file->m_hFile);
  delete file;
}

TEST_F(FileTest, AMissingFileFailsToOpenAndFillsTheRecordIfGiven) {
  CFile file;
  // Without a record the failure shows only in the return value; the second call passes one and
  // gets the cause, the system's error number and the name.
  EXPECT_FALSE(file.Open((dir_.path() / "missing.bmp").wstring().c_str(), CFile::modeRead));
  EXPECT_EQ(INVALID_HANDLE_VALUE, file.m_hFile);

  CFileException record;
  EXPECT_FALSE(file.Open((dir_.path() / "missing.bmp").wstring().c_str(), CFile::modeRead, &record));
  EXPECT_EQ(CFileException::fileNotFound, record.m_cause);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, record.m_lOsError);
  EXPECT_NE(std::wstring::npos, record.m_strFileName.find(L"missing.bmp"));
}

TEST_F(FileTest, ReadsCountsAndPositions) {
  const auto path = Write(fixture::Pattern(100));
  CFile file;
  ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
  EXPECT_EQ(0u, file.GetPosition());
  BYTE buffer[200] = {};
  EXPECT_EQ(0u, file.Read(buffer, 0));
  EXPECT_EQ(30u, file.Read(buffer, 30));
  EXPECT_EQ(30u, file.GetPosition());
  EXPECT_EQ(fixture::Pattern(30), fixture::Bytes(buffer, buffer + 30));
  // Of the 100 bytes 30 are read, so 70 remain although 200 are asked for. The next read gives 0,
  // not an exception.
  EXPECT_EQ(70u, file.Read(buffer, 200)) << "a read at the end comes up short";
  EXPECT_EQ(0u, file.Read(buffer, 10));

  EXPECT_EQ(10u, file.Seek(10, CFile::begin));
  EXPECT_EQ(1u, file.Read(buffer, 1));
  // Ten bytes are skipped, so the next one is byte 10, the last of an 11-byte pattern.
  EXPECT_EQ(fixture::Pattern(11)[10], buffer[0]);
  EXPECT_EQ(5000u, file.Seek(5000, CFile::begin)) << "a position past the end is no error";
  EXPECT_EQ(0u, file.Read(buffer, 10));
}

TEST_F(FileTest, ABMPHeaderReadsIntoThePlatformStructures) {
  fixture::Bmp bmp;
  bmp.width = 512;
  bmp.height = 511;
  const auto path = Write(fixture::Encode(bmp));
  CFile file;
  ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
  BITMAPFILEHEADER bfh;
  BITMAPINFOHEADER bih;
  ASSERT_EQ(14u, file.Read(&bfh, sizeof bfh));
  ASSERT_EQ(40u, file.Read(&bih, sizeof bih));
  const WORD type = bfh.bfType;  // the file header is packed: copy its fields out
  const DWORD offBits = bfh.bfOffBits;
  EXPECT_EQ(0x4D42, type);
  // The pixels start after both headers: 14 + 40 = 54.
  EXPECT_EQ(54u, offBits);
  EXPECT_EQ(512, bih.biWidth);
  EXPECT_EQ(511, bih.biHeight);
  EXPECT_EQ(24, bih.biBitCount);
}

TEST_F(FileTest, CloseReleasesTheHandleAndAClosedFileRaisesOnRead) {
  const auto path = Write(fixture::Pattern(10));
  CFile file;
  ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
  file.Close();
  EXPECT_EQ(INVALID_HANDLE_VALUE, file.m_hFile);
  BYTE b;
  try {
    // Close leaves the object without a handle but still with its file name, which the exception's
    // text needs.
    file.Read(&b, 1);
    ADD_FAILURE() << "reading a closed file raised nothing";
  } catch (CFileException* e) {
    TCHAR text[512];
    EXPECT_TRUE(e->GetErrorMessage(text, 512));
    EXPECT_NE(nullptr, std::wcsstr(text, L"data.bin")) << "the text names the file";
    EXPECT_EQ(CFileException::invalidFile, e->m_cause);
    e->Delete();
  }
}

TEST(Exceptions, TextsNameTheirCauseAndAreCutToTheBuffer) {
  CFileException e(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, L"C:\\pictures\\QV_01.bmp");
  TCHAR text[256];
  ASSERT_TRUE(e.GetErrorMessage(text, 256));
  EXPECT_STREQ(L"C:\\pictures\\QV_01.bmp was not found. (system error 2)", text);
  TCHAR small[8];
  ASSERT_TRUE(e.GetErrorMessage(small, 8));
  // Room for eight characters holds seven and the terminating null.
  EXPECT_STREQ(L"C:\\pict", small);

  CResourceException r;
  ASSERT_TRUE(r.GetErrorMessage(text, 256));
  EXPECT_STREQ(L"A required resource was unavailable.", text);
  CException plain;
  // The base class has no text of its own and says so by returning FALSE.
  EXPECT_FALSE(plain.GetErrorMessage(text, 256));
}

TEST(Exceptions, AreRaisedAsPointersAndTheMemoryOneIsStatic) {
  CMemoryException* first = nullptr;
  CMemoryException* second = nullptr;
  // Delete does not free the static object, so the same address comes back the second time.
  // Raising it needs no memory at the moment when there is none.
  try { AfxThrowMemoryException(); } catch (CMemoryException* e) { first = e; e->Delete(); }
  try { AfxThrowMemoryException(); } catch (CMemoryException* e) { second = e; e->Delete(); }
  EXPECT_NE(nullptr, first);
  EXPECT_EQ(first, second);

  try {
    AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, L"x.bmp");
  } catch (CException* e) {
    // Caught through the base class, the pointer must still lead to the derived exception with its
    // cause.
    auto* file = dynamic_cast<CFileException*>(e);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(CFileException::badSeek, file->m_cause);
    e->Delete();
  }
  bool raised = false;
  try {
    AfxThrowResourceException();
  } catch (CResourceException* e) {
    raised = true;
    e->Delete();
  }
  EXPECT_TRUE(raised);
}

TEST(Exceptions, TheFrameworkInstallsANewHandler) {
  // The standard library starts with no handler, so a non-null one was installed by the framework.
  EXPECT_NE(nullptr, std::get_new_handler());
}

TEST(Rect, WidthAndHeightAreThePlainDifferences) {
  EXPECT_EQ(512, CRect(1, 1, 513, 513).Width());
  // Edges in reverse order are not swapped: 0 - 100 stays -100.
  EXPECT_EQ(-100, CRect(100, 0, 0, 0).Width());
  EXPECT_EQ(-3, CRect(0, 3, 0, 0).Height());
  const CRect empty;
  EXPECT_EQ(0, empty.left + empty.top + empty.right + empty.bottom);
}

}  // namespace
