// The Compute command on Quenvale's dialog, run in this process and driven from inside the
// modal loop. The pictures are made here and written to a scratch directory that is the
// current directory; the frames are read back from the display and compared with what GDI
// draws of the expected pictures; after every press no file stays open and no memory stays
// allocated.
#include <gtest/gtest.h>

#include "bmpfixture.h"
#include "livebytes.h"
#include "quenvaleapp.h"
#include "quenvaledlg.h"
#include "thresholds.h"
#include "windowdriver.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using driver::ExecutableStem;
using driver::Pixels;
using driver::Script;
using fixture::Bmp;
using fixture::Bytes;

const wchar_t kFirst[] = L"QV_01.bmp";
const wchar_t kSecond[] = L"QV_02.bmp";
const wchar_t kFirstError[] = L"QV_01.bmp File Open Error ";
const wchar_t kSecondError[] = L"QV_02.bmp File Open Error ";

// A 24-bit picture whose grey values reach every threshold: bands of grey ramps (B = G = R,
// where the grey conversion's rounding shows) between bands of mixed colours.
Bmp SourcePicture(int width, int height) {
  Bmp bmp;
  bmp.width = width;
  bmp.height = height;
  const uint32_t stride = fixture::Stride(24, width);
  bmp.pixels.assign(std::size_t{stride} * height, 0);
  uint32_t seed = 12345;
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bmp.pixels[std::size_t{stride} * row + 3 * x];
      if (row / 8 % 2 == 0) {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(x + 3 * row);
      } else {
        seed = seed * 1664525 + 1013904223;
        p[0] = static_cast<uint8_t>(seed >> 24);
        p[1] = static_cast<uint8_t>(seed >> 16);
        p[2] = static_cast<uint8_t>(seed >> 8);
      }
    }
  }
  return bmp;
}

// A 24-bit canvas filled with the fixture's pattern, whose colours are neither black nor white.
Bmp CanvasPicture(int width, int height) {
  Bmp bmp;
  bmp.width = width;
  bmp.height = height;
  return bmp;
}

// The canvas as Compute should leave it: each pixel that a 3 x 3 block reaches (origins 0, 3,
// ... while below the side less 3) becomes white where the source's grey value, 0.299 R +
// 0.587 G, then + 0.114 B, truncated, exceeds its cell of the matrix, and black elsewhere.
// Worked out pixel by pixel on the file's bottom-up rows.
Bmp Dithered(const Bmp& source, Bmp canvas) {
  const Bytes from = fixture::PixelsOf(source);
  Bytes to = fixture::PixelsOf(canvas);
  const int w = source.width, h = source.height;
  const std::size_t stride = fixture::Stride(24, w);
  for (int y = 0; y < h - 3; y += 3)
    for (int x = 0; x < w - 3; x += 3)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const std::size_t at = stride * (h - 1 - (y + i)) + 3 * (x + j);
          const int grey = static_cast<int>(0.299 * from[at + 2] + 0.587 * from[at + 1] +
                                            0.114 * from[at]);
          to[at] = to[at + 1] = to[at + 2] = grey > kThresholds[i][j] ? 255 : 0;
        }
  canvas.pixels = to;
  return canvas;
}

// What a frame that showed `before` shows once the picture of `file` (a whole BMP file) is
// drawn into it with Compute's numbers: GDI draws it over a copy of `before`.
Pixels Drawn(const Pixels& before, const Bytes& file) {
  driver::Canvas canvas(before.width, before.height);
  canvas.Put(before);
  uint32_t offBits;
  std::memcpy(&offBits, &file[10], 4);
  StretchDIBits(canvas.dc(), 1, 1, 512, 512, 1, 1, 512, 512, &file[offBits],
                reinterpret_cast<const BITMAPINFO*>(&file[14]), DIB_RGB_COLORS, SRCCOPY);
  return canvas.Read();
}

// Nothing holds the file open: it can be renamed, and renamed back.
bool Movable(const wchar_t* name) {
  const std::wstring moved = std::wstring(name) + L".moved";
  if (!MoveFileW(name, moved.c_str())) return false;
  return MoveFileW(moved.c_str(), name) != 0;
}

// The system error of opening the file for reading with every kind of sharing allowed; 0
// when it opens.
DWORD OpenError(const wchar_t* name) {
  HANDLE h = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(h);
  return 0;
}

// The file held open with no sharing, as another program may hold it.
class HeldOpen {
 public:
  explicit HeldOpen(const wchar_t* name)
      : handle_(CreateFileW(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class ComputeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    static wchar_t noArguments[] = L"";
    AfxWinInit(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOWNORMAL);
    wchar_t cwd[MAX_PATH];
    savedDirectory_.assign(cwd, GetCurrentDirectoryW(MAX_PATH, cwd));
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.path().c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryW(savedDirectory_.c_str());
    theApp.m_pMainWnd = nullptr;
  }

  // Runs the dialog as the application's main window while script drives it.
  INT_PTR RunModal(Script& script) { return driver::RunModal(dlg_, script, &theApp); }

  // Waits for the dialog to show. The framework then makes, once, the frames' window objects
  // that it keeps while the window lives: they are not the command's.
  std::function<bool()> Shown() {
    return [this] {
      if (dlg_.m_hWnd == nullptr || !IsWindowVisible(dlg_.m_hWnd)) return false;
      dlg_.GetDlgItem(IDC_SOURCE_FRAME);
      dlg_.GetDlgItem(IDC_RESULT_FRAME);
      return true;
    };
  }

  HWND Frame(int id) const { return GetDlgItem(dlg_.m_hWnd, id); }

  // Waits for a message box of this thread into *box. One that has not come 3 s after the
  // wait began fails the case by its name, and the script goes on with no box.
  std::function<bool()> MessageBoxShows(const char* name, HWND* box) {
    return [this, name, box, deadline = ULONGLONG{0}]() mutable {
      if (deadline == 0) deadline = GetTickCount64() + 3000;
      if ((*box = driver::FindMessageBox()) != nullptr) return true;
      if (GetTickCount64() < deadline) return false;
      WhileTheBoxShows([name] { ADD_FAILURE() << name << ": no message box came"; });
      return true;
    };
  }

  // Writes the two input files into the current directory; null: no such file.
  void WriteInputs(const Bytes* first, const Bytes* second) {
    DeleteFileW(kFirst);
    DeleteFileW(kSecond);
    if (first != nullptr) dir_.Write("QV_01.bmp", *first);
    if (second != nullptr) dir_.Write("QV_02.bmp", *second);
  }

  // Presses Compute, noting first what the frames show and how much memory is live.
  void Press() {
    dialogs_.Reset();
    leftBefore_ = driver::ReadClient(Frame(IDC_SOURCE_FRAME));
    rightBefore_ = driver::ReadClient(Frame(IDC_RESULT_FRAME));
    bytesBefore_ = livebytes::Count();
    driver::Click(dlg_.m_hWnd, IDOK);
  }

  // Runs a step of the test's own while the command waits for its message box: what the step
  // leaves allocated is the test's, not the command's.
  template <typename Step>
  void WhileTheBoxShows(Step step) {
    const std::size_t start = livebytes::Count();
    step();
    bytesBefore_ += livebytes::Count() - start;
  }

  // After a press has ended, before the test allocates anything: the memory is back.
  void ExpectMemoryBack(const char* what) {
    EXPECT_EQ(bytesBefore_, livebytes::Count()) << what << ": bytes still allocated, or freed";
  }

  // After a press has ended: the input files that exist are open no more, and the dialog is
  // still there.
  void ExpectFilesClosed(const char* what) {
    for (const wchar_t* name : {kFirst, kSecond}) {
      if (GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES) {
        EXPECT_TRUE(Movable(name)) << what << ": a file is still open";
      }
    }
    EXPECT_TRUE(IsWindowVisible(dlg_.m_hWnd)) << what << ": the dialog ended";
  }

  void ExpectReleased(const char* what) {
    ExpectMemoryBack(what);
    ExpectFilesClosed(what);
  }

  // The frames show the given pictures drawn over what they showed before the press.
  void ExpectFrames(const Bytes& left, const Bytes& right, const char* what) {
    const Pixels wantLeft = Drawn(leftBefore_, left), wantRight = Drawn(rightBefore_, right);
    EXPECT_FALSE(driver::SamePixels(leftBefore_, wantLeft)) << what << ": nothing to see drawn";
    EXPECT_FALSE(driver::SamePixels(rightBefore_, wantRight)) << what << ": nothing to see drawn";
    EXPECT_TRUE(driver::SamePixels(wantLeft, driver::ReadClient(Frame(IDC_SOURCE_FRAME))))
        << what << ": left frame";
    EXPECT_TRUE(driver::SamePixels(wantRight, driver::ReadClient(Frame(IDC_RESULT_FRAME))))
        << what << ": right frame";
  }

  void ExpectFramesUnchanged(const char* what) {
    EXPECT_TRUE(driver::SamePixels(leftBefore_, driver::ReadClient(Frame(IDC_SOURCE_FRAME))))
        << what << ": left frame";
    EXPECT_TRUE(driver::SamePixels(rightBefore_, driver::ReadClient(Frame(IDC_RESULT_FRAME))))
        << what << ": right frame";
  }

  // Makes both frames large enough to show the whole drawing at (1, 1), side by side with the
  // buttons below them, and repaints the dialog.
  void ShowWholeDrawings() {
    const int side = 520, gap = 8;  // the frames' client areas are their whole windows
    HWND hWnd = dlg_.m_hWnd;
    RECT rect = {0, 0, 3 * gap + 2 * side, 3 * gap + side + 30};
    AdjustWindowRectEx(&rect, GetWindowLongW(hWnd, GWL_STYLE), FALSE,
                       GetWindowLongW(hWnd, GWL_EXSTYLE));
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, flags);
    SetWindowPos(Frame(IDC_SOURCE_FRAME), nullptr, gap, gap, side, side, flags);
    SetWindowPos(Frame(IDC_RESULT_FRAME), nullptr, 2 * gap + side, gap, side, side, flags);
    SetWindowPos(GetDlgItem(hWnd, IDOK), nullptr, gap, 2 * gap + side, 0, 0, flags | SWP_NOSIZE);
    SetWindowPos(GetDlgItem(hWnd, IDCANCEL), nullptr, 2 * gap + side, 2 * gap + side, 0, 0,
                 flags | SWP_NOSIZE);
    RedrawWindow(hWnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

  fixture::ScratchDir dir_;
  std::wstring savedDirectory_;
  CQuenvaleDlg dlg_;
  driver::DialogCounter dialogs_;
  Pixels leftBefore_, rightBefore_;
  std::size_t bytesBefore_ = 0;
};

TEST_F(ComputeCommand, DrawsTheSourceLeftAndItsDitherRightOnEveryPress) {
  const Bmp source = SourcePicture(512, 512), canvas = CanvasPicture(512, 512);
  const Bmp smallSource = SourcePicture(8, 7), smallCanvas = CanvasPicture(8, 7);
  const Bytes first = fixture::Encode(source), second = fixture::Encode(canvas);
  const Bytes smallFirst = fixture::Encode(smallSource), smallSecond = fixture::Encode(smallCanvas);
  struct Run {
    const char* name;
    std::function<void()> prepare;
    Bytes first, result;
  };
  const Run runs[] = {
      {"512 x 512 in the frames as the template makes them",
       [&] { WriteInputs(&first, &second); }, first, fixture::Encode(Dithered(source, canvas))},
      // The whole drawing in view: the canvas's own rows and columns 510 and 511 included.
      {"512 x 512 again, the whole drawing in view", [&] { ShowWholeDrawings(); },
       first, fixture::Encode(Dithered(source, canvas))},
      // Over empty frames: the last drawing holds the same pixels where this one lands.
      {"8 x 7, smaller than the drawing",
       [&] {
         WriteInputs(&smallFirst, &smallSecond);
         RedrawWindow(dlg_.m_hWnd, nullptr, nullptr,
                      RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
       },
       smallFirst, fixture::Encode(Dithered(smallSource, smallCanvas))},
  };
  Script script;
  script.WaitFor(Shown());
  for (const Run& r : runs) {
    script.Do(r.prepare).Do([&] { Press(); }).Do([&] {
      ExpectReleased(r.name);
      EXPECT_EQ(0, dialogs_.count()) << r.name << ": a message box came";
      ExpectFrames(r.first, r.result, r.name);
    });
  }
  script.Do([&] { driver::Click(dlg_.m_hWnd, IDCANCEL); });
  EXPECT_EQ(IDCANCEL, RunModal(script));
}

TEST_F(ComputeCommand, ReportsAFileThatCannotBeOpenedOnceAndDrawsNothing) {
  const Bytes picture = fixture::Encode(SourcePicture(512, 512));
  const Bytes canvas = fixture::Encode(CanvasPicture(512, 512));
  struct Case {
    const char* name;
    bool first, second;      // the file is in the current directory
    const wchar_t* held;     // held open by the test with no sharing, or null
    bool besideExecutable;   // both pictures are in the executable's directory
    const wchar_t* text;
    bool firstOpenDuringBox;  // the command holds the first file while its box shows
  };
  const Case cases[] = {
      // Were the second file tried, its open would fail too and show a second box. The names
      // are relative: the pictures beside the executable are not the current directory's.
      {"first missing, second held, both beside the executable", false, true, kSecond, true,
       kFirstError, false},
      {"first held", true, true, kFirst, false, kFirstError, false},
      {"second missing", true, false, nullptr, false, kSecondError, true},
      {"second held", true, true, kSecond, false, kSecondError, true},
  };
  wchar_t exe[MAX_PATH];
  const std::filesystem::path exeDir =
      std::filesystem::path(std::wstring(exe, GetModuleFileNameW(nullptr, exe, MAX_PATH)))
          .parent_path();
  std::unique_ptr<HeldOpen> held;
  HWND box = nullptr;
  driver::MessageBoxSeen seen;
  std::vector<int> buttons;
  Script script;
  script.WaitFor(Shown());
  for (const Case& c : cases) {
    script
        .Do([&] {
          WriteInputs(c.first ? &picture : nullptr, c.second ? &canvas : nullptr);
          if (c.besideExecutable) {
            std::ofstream(exeDir / "QV_01.bmp", std::ios::binary).write(
                reinterpret_cast<const char*>(picture.data()), picture.size());
            std::ofstream(exeDir / "QV_02.bmp", std::ios::binary).write(
                reinterpret_cast<const char*>(canvas.data()), canvas.size());
          }
          if (c.held != nullptr) {
            held = std::make_unique<HeldOpen>(c.held);
            ASSERT_TRUE(held->held()) << c.name;
          }
          Press();
        })
        .WaitFor([&] { return (box = driver::FindMessageBox()) != nullptr; })
        .Do([&] {
          WhileTheBoxShows([&] {
            seen = driver::ReadMessageBox(box);
            buttons = driver::ShownButtonIds(box);
            if (c.firstOpenDuringBox) {
              EXPECT_EQ(DWORD{ERROR_SHARING_VIOLATION}, OpenError(kFirst))
                  << c.name << ": the first file is not held without sharing until the box is gone";
            } else if (c.first && c.held != kFirst) {
              EXPECT_EQ(0u, OpenError(kFirst)) << c.name;
            }
            if (c.second && c.held != kSecond) {
              EXPECT_EQ(0u, OpenError(kSecond)) << c.name << ": the second file was opened";
            }
            if (c.held != nullptr) {
              EXPECT_FALSE(Movable(c.held)) << "a file held open can be moved: the check is blind";
            }
          });
          driver::DismissMessageBox(box);
        })
        .WaitFor([&] { return !IsWindow(box); })
        .Do([&] {
          ExpectMemoryBack(c.name);
          held.reset();
          ExpectFilesClosed(c.name);
          EXPECT_EQ(1, dialogs_.count()) << c.name << ": not exactly one message box";
          ExpectFramesUnchanged(c.name);
          EXPECT_EQ(c.text, seen.text) << c.name;
          EXPECT_EQ(std::vector<int>{IDOK}, buttons) << c.name << ": the box has more than OK";
          EXPECT_EQ(LoadIconW(nullptr, IDI_EXCLAMATION), seen.icon) << c.name;
          EXPECT_EQ(theApp.m_pszAppName, seen.caption) << c.name;
          EXPECT_EQ(dlg_.m_hWnd, seen.owner) << c.name;
          if (c.first) {
            EXPECT_TRUE(DeleteFileW(kFirst)) << c.name;
          }
          if (c.second) {
            EXPECT_TRUE(DeleteFileW(kSecond)) << c.name;
          }
          if (c.besideExecutable) {
            EXPECT_TRUE(DeleteFileW((exeDir / "QV_01.bmp").c_str()));
            EXPECT_TRUE(DeleteFileW((exeDir / "QV_02.bmp").c_str()));
          }
        });
  }
  script.Do([&] { driver::Click(dlg_.m_hWnd, IDCANCEL); });
  EXPECT_EQ(IDCANCEL, RunModal(script));
  DeleteFileW((exeDir / "QV_01.bmp").c_str());  // in case a step stopped before it did
  DeleteFileW((exeDir / "QV_02.bmp").c_str());
  EXPECT_EQ(ExecutableStem(), theApp.m_pszAppName)
      << "the boxes' caption is the application's name, the executable's";
}

TEST_F(ComputeCommand, LeavesPicturesItCannotWorkOnUndrawnWithoutAMessage) {
  // Pictures of the drawing's size, the whole of which is in view: whatever a wrong press
  // drew would show.
  const Bytes picture = fixture::Encode(SourcePicture(512, 512));
  const Bytes canvas = fixture::Encode(CanvasPicture(512, 512));
  auto encode = [](int width, int height, uint16_t bitCount, uint32_t colours = 0) {
    Bmp bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = bitCount;
    bmp.colours = colours;
    return fixture::Encode(bmp);
  };
  auto cut = [](Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  Bmp compressed;
  compressed.width = compressed.height = 512;
  compressed.compression = BI_RLE8;
  struct Case {
    const char* name;
    Bytes first, second;
  };
  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  const Case cases[] = {
      {"first is not a BMP", text, canvas},
      {"second is not a BMP", picture, text},
      {"first is empty", cut(picture, 0), canvas},
      {"first ends one byte before the end of its pixels", cut(picture, picture.size() - 1),
       canvas},
      {"second ends after its headers", picture, cut(canvas, 54)},
      {"first has 8 bits per pixel", encode(512, 512, 8, 256), canvas},
      {"second has 32 bits per pixel", picture, encode(512, 512, 32)},
      {"first is compressed", fixture::Encode(compressed), canvas},
      {"first is top-down", encode(512, -512, 24), canvas},
      {"heights differ", picture, encode(512, 508, 24)},
      {"widths differ", encode(508, 512, 24), canvas},
      {"both 510 wide: rows of 3 x width bytes are not the file's",
       fixture::Encode(SourcePicture(510, 512)), fixture::Encode(CanvasPicture(510, 512))},
      // Headers only: 2^31 - 1 empty rows, which the steps must not walk.
      {"both 0 wide and 2^31 - 1 high", encode(0, INT32_MAX, 24), encode(0, INT32_MAX, 24)},
  };
  Script script;
  script.WaitFor(Shown()).Do([&] { ShowWholeDrawings(); });
  for (const Case& c : cases) {
    script.Do([&] {
      WriteInputs(&c.first, &c.second);
      Press();
    });
    script.Do([&] {
      ExpectReleased(c.name);
      EXPECT_EQ(0, dialogs_.count()) << c.name << ": a message box came";
      ExpectFramesUnchanged(c.name);
    });
  }
  script.Do([&] { driver::Click(dlg_.m_hWnd, IDCANCEL); });
  EXPECT_EQ(IDCANCEL, RunModal(script));
}

// A header that asks for 3.75 GiB of pixels: the read's array new cannot be had in a 32-bit
// process and raises CMemoryException, which leaves the command.
TEST_F(ComputeCommand, RunningOutOfMemoryIsReportedAndTheDialogGoesOn) {
  Bmp huge;
  huge.width = 0x5000;
  huge.height = 0xFFFF;
  huge.pixels = Bytes(16, 0);
  const Bmp source = SourcePicture(512, 512), canvas = CanvasPicture(512, 512);
  const Bytes first = fixture::Encode(source), second = fixture::Encode(canvas);
  struct Case {
    const char* name;
    Bytes first, second;
  };
  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  const Case cases[] = {
      {"second too large, the first read whole", first, fixture::Encode(huge)},
      {"first too large", fixture::Encode(huge), second},
      // The second read runs whatever the first gave.
      {"first not a BMP, second too large", text, fixture::Encode(huge)},
  };
  HWND box = nullptr;
  driver::MessageBoxSeen seen;
  Script script;
  script.WaitFor(Shown());
  for (const Case& c : cases) {
    script
        .Do([&] {
          WriteInputs(&c.first, &c.second);
          Press();
        })
        .WaitFor(MessageBoxShows(c.name, &box))
        .Do([&] {
          WhileTheBoxShows([&] { seen = driver::ReadMessageBox(box); });
          driver::DismissMessageBox(box);
        })
        .WaitFor([&] { return !IsWindow(box); })
        .Do([&] {
          ExpectReleased(c.name);
          EXPECT_EQ(1, dialogs_.count()) << c.name << ": not exactly one message box";
          ExpectFramesUnchanged(c.name);
          EXPECT_EQ(L"Out of memory.", seen.text) << c.name;
          EXPECT_EQ(LoadIconW(nullptr, IDI_EXCLAMATION), seen.icon) << c.name;
          EXPECT_TRUE(seen.topmost) << c.name << ": the box is not system-modal";
          EXPECT_EQ(theApp.m_pszAppName, seen.caption) << c.name;
        });
  }
  // The dialog still answers both buttons.
  script
      .Do([&] {
        WriteInputs(&first, &second);
        Press();
      })
      .Do([&] {
        ExpectReleased("valid pictures afterwards");
        EXPECT_EQ(0, dialogs_.count()) << "a message box came";
        ExpectFrames(first, fixture::Encode(Dithered(source, canvas)), "valid pictures afterwards");
        driver::Click(dlg_.m_hWnd, IDCANCEL);
      });
  EXPECT_EQ(IDCANCEL, RunModal(script));
}

}  // namespace
