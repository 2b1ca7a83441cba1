// The built Quenvale.exe, read back as a file: its resources (dialog template, icon group,
// manifest, version block), its executable format and the DLLs it imports.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Resources are looked up by type, id and language together, so a resource compiled under another
// language counts as absent in these tests.
constexpr WORD kTraditionalChinese = 0x0404;  // the dialog, the icons, the version block
constexpr WORD kUsEnglish = 0x0409;           // the manifest

// The program's path as the build knows it; a Unix path is reached under Wine through Z:.
std::wstring ExePath() {
  const char* unix_path = QUENVALE_EXE;
  // A length of -1 makes the call count and convert the terminating zero too. It is needed as the
  // end mark of the source and then removed from the result, since anything appended later would
  // otherwise follow a zero.
  std::wstring path(MultiByteToWideChar(CP_UTF8, 0, unix_path, -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, unix_path, -1, path.data(), static_cast<int>(path.size()));
  path.pop_back();  // the terminator
  std::replace(path.begin(), path.end(), L'/', L'\\');
  // After the slashes are turned, a leading backslash marks an absolute Unix path: /build/a.exe
  // becomes Z:\build\a.exe. A path that begins with a drive letter is left alone.
  return !path.empty() && path[0] == L'\\' ? L"Z:" + path : path;
}

// A file that cannot be opened or read gives an empty vector, which the fixture reports. The path
// should come from ExePath.
Bytes ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  Bytes bytes(GetFileSize(file, nullptr));
  DWORD got = 0;
  // A failed read counts as zero bytes, so the handle is still closed and the resize below empties
  // the result.
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
  CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

// Little-endian reads from a byte block, each checked against its end.
class Reader {
 public:
  // Keeps a reference, not a copy, so the byte block has to outlive the reader.
  explicit Reader(const Bytes& bytes, std::size_t pos = 0) : bytes_(bytes), pos_(pos) {}

  uint8_t U8() { return Take(1)[0]; }
  uint16_t U16() { return Get<uint16_t>(); }
  uint32_t U32() { return Get<uint32_t>(); }
  int16_t I16() { return Get<int16_t>(); }
  // A zero-terminated UTF-16 string.
  std::wstring Sz() {
    std::wstring s;
    // A string without its terminator does not run on: U16 throws at the end of the block.
    for (wchar_t c; (c = static_cast<wchar_t>(U16())) != 0;) s += c;
    return s;
  }
  // Moves on to the next multiple of four from the block's start.
  void Align4() { pos_ = std::min(bytes_.size(), (pos_ + 3) & ~std::size_t{3}); }
  const uint8_t* Take(std::size_t n) {
    // Compares with what is left instead of adding n to the position, so a huge n cannot overflow
    // the sum.
    if (n > bytes_.size() - pos_)
      throw std::out_of_range("read of " + std::to_string(n) + " bytes at " +
                              std::to_string(pos_) + " past the end (" +
                              std::to_string(bytes_.size()) + ")");
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }
  std::size_t pos() const { return pos_; }
  void Seek(std::size_t pos) { pos_ = pos; }

 private:
  template <typename T>
  T Get() {
    T v;
    // Copied byte by byte because the fields may lie at odd addresses; casting the pointer would
    // assume an alignment the data does not promise.
    std::memcpy(&v, Take(sizeof v), sizeof v);
    return v;
  }

  const Bytes& bytes_;
  std::size_t pos_;
};

// The program loaded as a data file: its resources can be found, nothing of it runs.
class ProgramResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Loaded once for the whole suite. A failure cannot stop the tests from here, so SetUp checks
    // the handle before each of them.
    module_ = LoadLibraryExW(ExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(nullptr, module_) << "cannot load " << std::string(QUENVALE_EXE)
                                << " as a data file, error " << GetLastError();
  }

  // The resource's bytes, or nothing when it is not there in that language.
  static Bytes Resource(LPCWSTR type, WORD id, WORD language) {
    HRSRC found = FindResourceExW(module_, type, MAKEINTRESOURCEW(id), language);
    // An empty result stands for a missing resource, and callers have to check it before they
    // parse.
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    if (!data) return {};
    // The bytes are copied out, so they stay valid without the module.
    return Bytes(data, data + SizeofResource(module_, found));
  }

  static HMODULE module_;
};

HMODULE ProgramResources::module_ = nullptr;

// --- What the resource section holds -------------------------------------------------------

using ResourceKey = std::tuple<int, int, int>;  // type, id, language

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR out) {
  // A resource may be named by a string instead of a number. Such a name becomes -1, which no
  // expected key has, so it shows up as a difference.
  const int id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : -1;
  reinterpret_cast<std::set<ResourceKey>*>(out)->insert(
      {static_cast<int>(reinterpret_cast<uintptr_t>(type)), id, language});
  return TRUE;
}

BOOL CALLBACK AddName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR out) {
  // The middle step of the enumeration: each type leads to its names and each name to its
  // languages, with the same set passed along as out. Returning TRUE keeps the enumeration going.
  EnumResourceLanguagesW(module, type, name, AddLanguage, out);
  return TRUE;
}

BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR out) {
  // A type given by name fails the test and is then skipped, because AddLanguage would turn its
  // pointer into a meaningless number.
  EXPECT_TRUE(IS_INTRESOURCE(type)) << "a resource type given by name";
  if (IS_INTRESOURCE(type)) EnumResourceNamesW(module, type, AddName, out);
  return TRUE;
}

TEST_F(ProgramResources, HoldsExactlyItsOwnResources) {
  std::set<ResourceKey> found;
  EnumResourceTypesW(module_, AddType, reinterpret_cast<LONG_PTR>(&found));

  // Nine icon images, the one icon group, the dialog, the version block and one manifest:
  // nothing the toolchain might add, such as a default manifest of its own.
  constexpr int kIcon = 3, kDialog = 5, kIconGroup = 14, kVersion = 16, kManifest = 24;
  // Whole sets are compared, so a missing resource and an extra one both fail.
  std::set<ResourceKey> expected = {{kDialog, 102, kTraditionalChinese},
                                    {kIconGroup, 128, kTraditionalChinese},
                                    {kVersion, 1, kTraditionalChinese},
                                    {kManifest, 1, kUsEnglish}};
  // A group lists its images by id, and each image is a resource of its own.
  for (int id = 1; id <= 9; ++id) expected.insert({kIcon, id, kTraditionalChinese});
  EXPECT_EQ(expected, found) << "as (type, id, language)";
}

// --- Dialog template ------------------------------------------------------------------------

// A name-or-ordinal field: none, a number, or a string.
struct NameOrOrdinal {
  enum Kind { kNone, kOrdinal, kString } kind = kNone;
  uint16_t ordinal = 0;
  std::wstring text;
};

NameOrOrdinal ReadNameOrOrdinal(Reader& r) {
  NameOrOrdinal n;
  // The first word decides: 0 means no value, 0xFFFF that a number follows, and anything else is
  // already the first character of a string.
  const uint16_t first = r.U16();
  if (first == 0x0000) return n;
  if (first == 0xFFFF) {
    n.kind = NameOrOrdinal::kOrdinal;
    n.ordinal = r.U16();
    return n;
  }
  n.kind = NameOrOrdinal::kString;
  // Steps back over the word just read, or the string would lose its first character.
  r.Seek(r.pos() - 2);
  n.text = r.Sz();
  return n;
}

// The fields in the order in which the template stores them. x, y, cx and cy are in dialog units
// and signed.
struct DialogItem {
  uint32_t help_id, ex_style, style;
  int16_t x, y, cx, cy;
  uint32_t id;
  NameOrOrdinal window_class, title;
  uint16_t extra;
};

TEST_F(ProgramResources, DialogTemplateIsTheExtendedTemplateOfTheMainDialog) {
  const Bytes t = Resource(RT_DIALOG, 102, kTraditionalChinese);
  ASSERT_FALSE(t.empty()) << "no dialog template 102 in language 0x0404";
  // The reader starts at the template's first byte, so Align4 counts from there, as the alignment
  // of the items requires.
  Reader r(t);

  EXPECT_EQ(1, r.U16()) << "template version";
  EXPECT_EQ(0xFFFF, r.U16()) << "signature of an extended template";
  EXPECT_EQ(0u, r.U32()) << "help id";
  EXPECT_EQ(0x00040000u, r.U32()) << "extended style: WS_EX_APPWINDOW only";
  const uint32_t style = r.U32();
  EXPECT_EQ(0x90C000C8u, style) << "style: popup, visible, caption, modal frame, shell font";
  // The exact value above already excludes these bits. This check names them, so a changed style
  // tells at once whether the dialog gained a system menu, size buttons or a sizing frame.
  EXPECT_EQ(0u, style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  const uint16_t count = r.U16();
  EXPECT_EQ(4, count) << "number of items";
  // The four initialisers run from left to right, so the reads follow the stored order.
  const int16_t x = r.I16(), y = r.I16(), cx = r.I16(), cy = r.I16();
  EXPECT_EQ((std::vector<int>{0, 0, 666, 269}), (std::vector<int>{x, y, cx, cy}))
      << "x, y, width, height in dialog units";
  EXPECT_EQ(NameOrOrdinal::kNone, ReadNameOrOrdinal(r).kind) << "menu";
  EXPECT_EQ(NameOrOrdinal::kNone, ReadNameOrOrdinal(r).kind) << "window class";
  EXPECT_EQ(L"Quenvale", r.Sz()) << "caption";
  // The font fields are present because the style asks for a font. Without that style the items
  // would follow directly and the reads from here on would be shifted.
  EXPECT_EQ(8, r.U16()) << "font size in points";
  EXPECT_EQ(0, r.U16()) << "font weight";
  EXPECT_EQ(0, r.U8()) << "italic";
  EXPECT_EQ(1, r.U8()) << "character set";
  EXPECT_EQ(L"MS Shell Dlg", r.Sz()) << "typeface";

  std::vector<DialogItem> items;
  for (int i = 0; i < count; ++i) {
    // Each item starts on a multiple of four. Titles and creation data can end on any even or odd
    // offset, so the gap has to be skipped before the first field.
    r.Align4();
    DialogItem item;
    item.help_id = r.U32();
    item.ex_style = r.U32();
    item.style = r.U32();
    // The comma operator fixes the order of the four reads; as function arguments they could run
    // in any order.
    item.x = r.I16(), item.y = r.I16(), item.cx = r.I16(), item.cy = r.I16();
    item.id = r.U32();
    item.window_class = ReadNameOrOrdinal(r);
    item.title = ReadNameOrOrdinal(r);
    item.extra = r.U16();
    // Steps over the creation data so that the next item is found. The length comes from the file,
    // and Take throws if it is too long.
    r.Take(item.extra);
    items.push_back(item);
  }
  // Up to three bytes of padding may follow; more would mean an item the count does not mention.
  EXPECT_LE(t.size() - r.pos(), 3u) << "bytes after the last item";

  struct Expected {
    uint32_t id;
    uint16_t atom;
    const wchar_t* text;
    int16_t x, y, cx, cy;
    uint32_t style;
  };
  // The order matters as well as the values, since items are compared by position, and in a dialog
  // it also sets the tab order.
  const Expected expected[] = {
      {IDOK, 0x0080, L"Compute", 612, 6, 50, 16, 0x50010001},
      {IDCANCEL, 0x0080, L"Cancel", 612, 25, 50, 16, 0x50010000},
      {1001, 0x0082, L"", 6, 6, 294, 258, 0x50000007},
      {1000, 0x0082, L"", 306, 6, 294, 258, 0x50000007},
  };
  // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(std::size(expected), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i + 1));
    const DialogItem& item = items[i];
    const Expected& e = expected[i];
    EXPECT_EQ(e.id, item.id);
    EXPECT_EQ(0u, item.help_id);
    EXPECT_EQ(0u, item.ex_style);
    EXPECT_EQ(e.style, item.style);
    EXPECT_EQ(0u, item.style & (WS_GROUP | WS_BORDER));
    EXPECT_EQ((std::vector<int>{e.x, e.y, e.cx, e.cy}),
              (std::vector<int>{item.x, item.y, item.cx, item.cy}));
    EXPECT_EQ(NameOrOrdinal::kOrdinal, item.window_class.kind)
        << "the class as an atom, not the string \"" << std::string(item.window_class.text.begin(),
                                                                  item.window_class.text.end())
        << "\"";
    EXPECT_EQ(e.atom, item.window_class.ordinal);
    // An empty title is read as kNone and a filled one as kString. Both are fine here, while a
    // number would refer to another resource.
    EXPECT_NE(NameOrOrdinal::kOrdinal, item.title.kind);
    EXPECT_EQ(e.text, item.title.text);
    EXPECT_EQ(0, item.extra) << "creation data";
  }
}

// --- Icon group and its images --------------------------------------------------------------

struct IconEntry {
  uint8_t width, height, colours, reserved;
  uint16_t planes, bit_count;
  uint32_t bytes;
  uint16_t id;
};

std::vector<IconEntry> ReadIconGroup(const Bytes& group) {
  Reader r(group);
  EXPECT_EQ(0, r.U16()) << "reserved";
  EXPECT_EQ(1, r.U16()) << "resource type: icons";
  // The count in the header sizes the list, and the loop fills that many entries.
  std::vector<IconEntry> entries(r.U16());
  for (IconEntry& e : entries) {
    e.width = r.U8(), e.height = r.U8(), e.colours = r.U8(), e.reserved = r.U8();
    e.planes = r.U16(), e.bit_count = r.U16();
    e.bytes = r.U32();
    e.id = r.U16();
  }
  // The header takes 6 bytes and each entry 14, so nine images make 6 + 9 * 14 = 132. A wrong
  // count shows here as bytes left over.
  EXPECT_EQ(group.size(), r.pos()) << "bytes after the last entry";
  return entries;
}

TEST_F(ProgramResources, IconGroupListsNineImagesBySizeWithinColourDepth) {
  const Bytes group = Resource(RT_GROUP_ICON, 128, kTraditionalChinese);
  ASSERT_FALSE(group.empty()) << "no icon group 128 in language 0x0404";
  const std::vector<IconEntry> entries = ReadIconGroup(group);

  struct Expected {
    int size, bits, colours;  // colours: 0 where 256 and more do not fit the byte
  };
  const Expected expected[] = {{48, 4, 16}, {32, 4, 16}, {16, 4, 16},
                               {48, 8, 0},  {32, 8, 0},  {16, 8, 0},
                               {48, 24, 0}, {32, 24, 0}, {16, 24, 0}};
  // Both lists share one index below, so a difference in length ends the test.
  ASSERT_EQ(std::size(expected), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    const IconEntry& e = entries[i];
    EXPECT_EQ(expected[i].size, e.width);
    EXPECT_EQ(expected[i].size, e.height);
    EXPECT_EQ(expected[i].colours, e.colours);
    EXPECT_EQ(0, e.reserved);
    EXPECT_EQ(1, e.planes);
    EXPECT_EQ(expected[i].bits, e.bit_count);
    // Ids follow the order of the entries. The lookup below depends on that: it turns an id into
    // an index by subtracting one.
    EXPECT_EQ(i + 1, e.id) << "icon resource id";
  }

  // The system picks a 32-pixel image of the group for the usual large-icon size.
  const int chosen = LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group.data()), TRUE, 32, 32,
                                                 LR_DEFAULTCOLOR);
  // The lookup answers 0 when it fails, and the two bounds keep the index below inside the nine
  // entries.
  ASSERT_GE(chosen, 1);
  ASSERT_LE(chosen, 9);
  EXPECT_EQ(32, entries[chosen - 1].width);
}

TEST_F(ProgramResources, EachIconImageIsAnUncompressedBitmapWithMask) {
  const Bytes group = Resource(RT_GROUP_ICON, 128, kTraditionalChinese);
  ASSERT_FALSE(group.empty());
  // Goes by the group's own list, so each image is checked against the size and depth that its
  // entry announces.
  for (const IconEntry& e : ReadIconGroup(group)) {
    SCOPED_TRACE("icon " + std::to_string(e.id));
    const Bytes image = Resource(RT_ICON, e.id, kTraditionalChinese);
    ASSERT_FALSE(image.empty()) << "no icon image in language 0x0404";
    EXPECT_EQ(e.bytes, image.size()) << "size listed in the group";
    // The header copy below needs these 40 bytes, so a shorter image ends the test here.
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    ASSERT_NE(0, std::memcmp(image.data(), "\x89PNG", 4)) << "a PNG image";

    BITMAPINFOHEADER h;
    // Copied into a local structure because the vector's bytes carry no type of their own.
    std::memcpy(&h, image.data(), sizeof h);
    EXPECT_EQ(40u, h.biSize);
    EXPECT_EQ(e.width, h.biWidth);
    // A 32-pixel icon has a stored height of 64: the colour rows and the mask rows are counted
    // together.
    EXPECT_EQ(2 * e.height, h.biHeight) << "colour image and mask, one above the other";
    EXPECT_EQ(1, h.biPlanes);
    EXPECT_EQ(e.bit_count, h.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), h.biCompression);

    // Header, colour table, colour rows, then rows of the 1-bit mask: nothing more or less.
    const std::size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount)
                                                   : 0;
    // Rows are rounded up to four bytes. At 16 pixels and 24 bits a colour row takes 48 bytes and
    // a mask row 4, so the image is 40 + (48 + 4) * 16 = 872 bytes without a colour table.
    const std::size_t colour_stride = (h.biBitCount * e.width + 31) / 32 * 4;
    const std::size_t mask_stride = (e.width + 31) / 32 * 4;
    const std::size_t pixels_at = 40 + 4 * colours;
    EXPECT_EQ(pixels_at + (colour_stride + mask_stride) * e.height, image.size());

    // A picture, not a blank: more than one colour value, and some pixels shown by the mask.
    if (image.size() >= pixels_at + (colour_stride + mask_stride) * e.height) {
      // Reached when the image is long enough. The size check above is an EXPECT and goes on after
      // a failure, so the scans need their own guard against reading past the end.
      const uint8_t* colour = image.data() + pixels_at;
      const std::size_t colour_bytes = colour_stride * e.height;
      EXPECT_TRUE(std::any_of(colour, colour + colour_bytes,
                              [&](uint8_t b) { return b != colour[0]; }));
      // The mask follows the colour rows. A set bit hides its pixel, so a mask of nothing but 0xFF
      // bytes would show an empty icon.
      const uint8_t* mask = colour + colour_bytes;
      EXPECT_TRUE(std::any_of(mask, mask + mask_stride * e.height,
                              [](uint8_t b) { return b != 0xFF; }));
    }

    // The wanted size is the image's own, so the system has nothing to scale and the call tests
    // the image data itself.
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image.data()),
                                          static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                          e.width, e.height, LR_DEFAULTCOLOR);
    EXPECT_NE(nullptr, icon) << "the system cannot make an icon of it";
    if (icon) DestroyIcon(icon);
  }
}

// --- Manifest --------------------------------------------------------------------------------

// Just enough XML for a manifest: elements with namespaces, attributes, text and comments.
struct Element {
  // ns is the full namespace name, not the prefix, so a test does not depend on which prefix the
  // manifest chose. text is the element's own text with the white space at both ends removed.
  std::string ns, name, text;
  std::map<std::string, std::string> attributes;  // without the namespace declarations
  std::vector<Element> children;

  // The only child of that name, or a failure.
  const Element& Child(const std::string& child_name) const {
    // The result refers into children, so the parent has to stay alive while it is used. The
    // search goes on after a hit to notice a second element of the same name.
    const Element* found = nullptr;
    for (const Element& c : children)
      if (c.name == child_name) {
        if (found) throw std::runtime_error("two <" + child_name + "> in <" + name + ">");
        found = &c;
      }
    if (!found) throw std::runtime_error("no <" + child_name + "> in <" + name + ">");
    return *found;
  }
};

class XmlParser {
 public:
  // The parser goes through the text once with the single position i_, which the methods below
  // move forward. Any error throws, which ends the test with a message that gives the position.
  explicit XmlParser(std::string text) : s_(std::move(text)) {}

  // Allows comments and space around the root element. Whatever else follows it is an error, so a
  // second root would not go unnoticed.
  Element Document() {
    SkipMisc();
    Element root = ParseElement({});
    SkipMisc();
    if (i_ != s_.size()) Fail("text after the root element");
    return root;
  }

 private:
  using Scope = std::map<std::string, std::string>;  // prefix ("" the default) -> namespace

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("manifest XML at " + std::to_string(i_) + ": " + what);
  }
  // At the end of the text nothing is left to compare, so the answer is false and callers need no
  // separate length check.
  bool At(const char* token) const { return s_.compare(i_, std::strlen(token), token) == 0; }
  void Expect(const char* token) {
    if (!At(token)) Fail(std::string("expected ") + token);
    i_ += std::strlen(token);
  }
  void SkipSpace() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  void SkipComment() {
    // The search may start at the comment's own opening, since that does not contain the closing
    // mark.
    const std::size_t end = s_.find("-->", i_);
    if (end == std::string::npos) Fail("unterminated comment");
    i_ = end + 3;
  }
  void SkipMisc() {
    // Space and comments may alternate, so space is skipped again after each comment.
    for (SkipSpace(); At("<!--"); SkipSpace()) SkipComment();
  }
  // A colon counts as part of the name, so a prefixed name comes back whole and Resolve splits it.
  // An empty name is an error, which also keeps the loops that call this moving forward.
  std::string Name() {
    const std::size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) ||
                              std::strchr(":_-.", s_[i_])))
      ++i_;
    if (i_ == start) Fail("expected a name");
    return s_.substr(start, i_ - start);
  }
  std::string Decode(const std::string& raw) const {
    static const std::pair<const char*, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // One pass from left to right, and replaced text is not looked at again: "&amp;lt;" becomes
    // "&lt;" and not "<". Entities outside the table stay as they are written.
    for (std::size_t k = 0; k < raw.size();) {
      bool replaced = false;
      for (const auto& [entity, c] : kEntities)
        if (raw.compare(k, std::strlen(entity), entity) == 0) {
          out += c;
          k += std::strlen(entity);
          replaced = true;
          break;
        }
      if (!replaced) out += raw[k++];
    }
    return out;
  }
  // Splits "prefix:local" and finds the prefix's namespace in scope.
  std::pair<std::string, std::string> Resolve(const std::string& qname, const Scope& scope,
                                              bool attribute) const {
    const std::size_t colon = qname.find(':');
    const std::string prefix = colon == std::string::npos ? "" : qname.substr(0, colon);
    const std::string local = colon == std::string::npos ? qname : qname.substr(colon + 1);
    // In XML the default namespace applies to elements but not to attributes, so an attribute
    // without a prefix has no namespace.
    if (prefix.empty() && attribute) return {"", local};
    const auto ns = scope.find(prefix);
    if (ns == scope.end()) {
      // An element without a prefix may stand where no default namespace is declared. An unknown
      // prefix, though, is an error in the manifest.
      if (prefix.empty()) return {"", local};
      Fail("undeclared prefix " + prefix);
    }
    return {ns->second, local};
  }

  // The scope comes by value: declarations made on this element reach its children through the
  // copy they get, but not its siblings or its parent.
  Element ParseElement(Scope scope) {
    Expect("<");
    const std::string qname = Name();
    // Attributes are collected before any name is resolved, because an xmlns declaration may stand
    // after an attribute that uses its prefix and also applies to the element's own name.
    std::vector<std::pair<std::string, std::string>> raw_attributes;
    for (;;) {
      SkipSpace();
      if (At("/>") || At(">")) break;
      const std::string attribute = Name();
      SkipSpace();
      Expect("=");
      SkipSpace();
      if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) Fail("expected a quote");
      const char quote = s_[i_++];
      // The value ends at the same kind of quote that opened it, so the other kind may occur
      // inside.
      const std::size_t end = s_.find(quote, i_);
      if (end == std::string::npos) Fail("unterminated attribute value");
      const std::string value = Decode(s_.substr(i_, end - i_));
      i_ = end + 1;
      if (attribute == "xmlns")
        scope[""] = value;
      else if (attribute.rfind("xmlns:", 0) == 0)
        scope[attribute.substr(6)] = value;
      else
        raw_attributes.emplace_back(attribute, value);
    }
    Element e;
    std::tie(e.ns, e.name) = Resolve(qname, scope, false);
    for (const auto& [attribute, value] : raw_attributes) {
      const std::string local = Resolve(attribute, scope, true).second;
      // Attributes are stored by local name, so two that differ just in their prefix also count as
      // a repetition.
      if (!e.attributes.emplace(local, value).second) Fail("attribute " + local + " twice");
    }
    if (At("/>")) {
      // An element closed at once has no text, no children and no end tag to look for.
      i_ += 2;
      return e;
    }
    Expect(">");
    for (;;) {
      if (At("</")) break;
      if (At("<!--")) {
        SkipComment();
      } else if (At("<")) {
        // The recursive call leaves the position just after the child's end tag, where this loop
        // goes on.
        e.children.push_back(ParseElement(scope));
      } else {
        const std::size_t end = s_.find('<', i_);
        if (end == std::string::npos) Fail("unterminated element " + qname);
        // Text may come in several pieces between children and comments. The pieces are joined
        // here and trimmed once at the end.
        e.text += Decode(s_.substr(i_, end - i_));
        i_ = end;
      }
    }
    Expect("</");
    // The end tag has to repeat the name as written, prefix included, even if another prefix
    // stands for the same namespace.
    if (Name() != qname) Fail("end tag does not match <" + qname + ">");
    SkipSpace();
    Expect(">");
    // Indentation between child elements also arrives as text. Trimming turns it into an empty
    // string, and a search that finds nothing else has to be handled apart because there is no
    // first character to cut from.
    const auto first = e.text.find_first_not_of(" \t\r\n");
    e.text = first == std::string::npos
                 ? ""
                 : e.text.substr(first, e.text.find_last_not_of(" \t\r\n") - first + 1);
    return e;
  }

  std::string s_;
  std::size_t i_ = 0;
};

using Attributes = std::map<std::string, std::string>;

TEST_F(ProgramResources, ManifestAsksForCommonControls6NoElevationAndDpiAwareness) {
  const Bytes bytes = Resource(RT_MANIFEST, 1, kUsEnglish);
  ASSERT_FALSE(bytes.empty()) << "no manifest 1 in language 0x0409";
  const std::string text(bytes.begin(), bytes.end());

  // These three bytes come before the declaration and are counted in the offsets below.
  ASSERT_EQ(0, text.compare(0, 3, "\xEF\xBB\xBF")) << "a UTF-8 byte-order mark first";
  const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
  ASSERT_EQ(declaration, text.substr(3, declaration.size()));

  const std::string v1 = "urn:schemas-microsoft-com:asm.v1";
  const std::string v3 = "urn:schemas-microsoft-com:asm.v3";
  const std::string settings = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
  // The byte-order mark and the declaration are cut off first, because the parser expects the root
  // element or a comment at the start. Malformed XML throws and so fails the test.
  const Element assembly = XmlParser(text.substr(3 + declaration.size())).Document();

  EXPECT_EQ("assembly", assembly.name);
  EXPECT_EQ(v1, assembly.ns);
  EXPECT_EQ((Attributes{{"manifestVersion", "1.0"}}), assembly.attributes);
  // Three children in all, together with the three lookups by name below, leave no room for a
  // further element.
  ASSERT_EQ(3u, assembly.children.size()) << "dependency, trustInfo, application";

  const Element& dependency = assembly.Child("dependency");
  const Element& identity = dependency.Child("dependentAssembly").Child("assemblyIdentity");
  EXPECT_EQ(v1, dependency.ns);
  EXPECT_EQ(v1, identity.ns);
  // Whole maps are compared, so an extra attribute fails as well as a wrong or missing one.
  EXPECT_EQ((Attributes{{"type", "win32"},
                        {"name", "Microsoft.Windows.Common-Controls"},
                        {"version", "6.0.0.0"},
                        {"processorArchitecture", "x86"},
                        {"publicKeyToken", "6595b64144ccf1df"},
                        {"language", "*"}}),
            identity.attributes);

  const Element& trust = assembly.Child("trustInfo");
  const Element& level =
      trust.Child("security").Child("requestedPrivileges").Child("requestedExecutionLevel");
  EXPECT_EQ(v3, trust.ns);
  EXPECT_EQ(v3, level.ns);
  // asInvoker starts the program with the rights of whoever runs it, so no elevation prompt
  // appears.
  EXPECT_EQ((Attributes{{"level", "asInvoker"}, {"uiAccess", "false"}}), level.attributes);

  const Element& application = assembly.Child("application");
  const Element& windows_settings = application.Child("windowsSettings");
  const Element& dpi_aware = windows_settings.Child("dpiAware");
  EXPECT_EQ(v3, application.ns);
  EXPECT_EQ(v3, windows_settings.ns);
  // This element is in a namespace of its own, unlike the windowsSettings element around it; the
  // system looks the setting up by that name.
  EXPECT_EQ(settings, dpi_aware.ns);
  EXPECT_EQ("true", dpi_aware.text);
  EXPECT_TRUE(dpi_aware.children.empty());
}

TEST_F(ProgramResources, SystemAcceptsTheManifest) {
  // A manifest that the side-by-side loader rejects keeps the program from starting at all.
  const std::wstring path = ExePath();
  ACTCTXW context = {};
  context.cbSize = sizeof context;
  // Without this flag the resource name set below would be ignored.
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = path.c_str();
  context.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE handle = CreateActCtxW(&context);
  EXPECT_NE(INVALID_HANDLE_VALUE, handle) << "error " << GetLastError();
  // The failure value is INVALID_HANDLE_VALUE and not null, and such a handle is not to be
  // released.
  if (handle != INVALID_HANDLE_VALUE) ReleaseActCtx(handle);
}

// --- Version block ---------------------------------------------------------------------------

// One node of the version block: length, value length, type, key, value, children.
struct VersionNode {
  // length covers the whole node with its children, while value_length covers the value alone.
  uint16_t length = 0, value_length = 0, type = 0;
  std::wstring key;
  Bytes value;
  std::vector<VersionNode> children;

  std::wstring Text() const {
    std::wstring s;
    // Characters are two bytes, low byte first. Reading stops at the terminating zero, which the
    // stored value includes, and a single byte left at the end is ignored.
    for (std::size_t k = 0; k + 1 < value.size(); k += 2) {
      const wchar_t c = static_cast<wchar_t>(value[k] | value[k + 1] << 8);
      if (c == 0) break;
      s += c;
    }
    return s;
  }
  std::vector<std::wstring> Keys() const {
    std::vector<std::wstring> keys;
    for (const VersionNode& c : children) keys.push_back(c.key);
    return keys;
  }
  const VersionNode& Child(const std::wstring& child_key) const {
    // The first node with that key is taken. Tests that need a key to be unique compare the whole
    // list from Keys first.
    for (const VersionNode& c : children)
      if (c.key == child_key) return c;
    throw std::runtime_error("no version node " + std::string(child_key.begin(), child_key.end()));
  }
};

VersionNode ReadVersionNode(const Bytes& block, std::size_t at) {
  // The reader gets the whole block, not a slice, so that Align4 counts from the block's start for
  // nested nodes too.
  Reader r(block, at);
  VersionNode n;
  n.length = r.U16();
  n.value_length = r.U16();
  n.type = r.U16();
  n.key = r.Sz();
  r.Align4();
  const std::size_t end = at + n.length;
  // Three words are the least a node can hold. Refusing smaller lengths also makes sure that the
  // loop over the children moves forward with each node.
  if (n.length < 6 || end > block.size())
    throw std::runtime_error("version node runs past its block");
  // Text values count UTF-16 units, binary ones bytes.
  const std::size_t value_bytes =
      std::min<std::size_t>(n.type == 1 ? 2u * n.value_length : n.value_length, end - r.pos());
  // A text of 7 characters and its zero counts as 8 units, so 16 bytes are taken. The amount is
  // capped at the node's end, which keeps the value out of the next node.
  const uint8_t* value = r.Take(value_bytes);
  n.value.assign(value, value + value_bytes);
  r.Align4();
  while (r.pos() < end) {
    n.children.push_back(ReadVersionNode(block, r.pos()));
    // Moves on by the child's stated length rather than by what was read from it. The padding
    // after a child is not part of that length, so it is skipped separately, and after the last
    // child it may lead past end.
    r.Seek(r.pos() + n.children.back().length);
    r.Align4();
  }
  return n;
}

TEST_F(ProgramResources, VersionBlockGivesVersion1001AndTheFileNames) {
  const Bytes block = Resource(RT_VERSION, 1, kTraditionalChinese);
  ASSERT_FALSE(block.empty()) << "no version block 1 in language 0x0404";
  const VersionNode root = ReadVersionNode(block, 0);
  EXPECT_EQ(L"VS_VERSION_INFO", root.key);
  // The root's length leaves out the final padding, so it is rounded up to a multiple of four
  // before it is compared with the block.
  EXPECT_EQ(block.size(), (root.length + 3u) & ~3u);

  ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), root.value.size());
  ASSERT_EQ(52u, root.value.size());
  VS_FIXEDFILEINFO fixed;
  // Needs the exact size, which the two assertions above have checked.
  std::memcpy(&fixed, root.value.data(), sizeof fixed);
  EXPECT_EQ(0xFEEF04BDu, fixed.dwSignature);
  EXPECT_EQ(0x10000u, fixed.dwStrucVersion);
  // The four version numbers are packed in pairs of 16 bits: 1.0 is 0x10000 in the upper half and
  // 0.1 is 0x1 in the lower.
  EXPECT_EQ(0x10000u, fixed.dwFileVersionMS);
  EXPECT_EQ(0x1u, fixed.dwFileVersionLS);
  EXPECT_EQ(0x10000u, fixed.dwProductVersionMS);
  EXPECT_EQ(0x1u, fixed.dwProductVersionLS);
  EXPECT_EQ(0x3Fu, fixed.dwFileFlagsMask);
  EXPECT_EQ(0x1u, fixed.dwFileFlags);
  EXPECT_EQ(0x4u, fixed.dwFileOS);
  EXPECT_EQ(0x1u, fixed.dwFileType);
  EXPECT_EQ(0u, fixed.dwFileSubtype);
  EXPECT_EQ(0u, fixed.dwFileDateMS);
  EXPECT_EQ(0u, fixed.dwFileDateLS);

  std::vector<std::wstring> sections = root.Keys();
  // The order of the two sections is left free, so the keys are sorted before the comparison. The
  // strings further down are compared in their stored order.
  std::sort(sections.begin(), sections.end());
  ASSERT_EQ((std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}), sections);

  const VersionNode& strings = root.Child(L"StringFileInfo");
  ASSERT_EQ((std::vector<std::wstring>{L"040904e4"}), strings.Keys()) << "one string table";
  // Index 0 exists because the assertion above demands exactly one table.
  const VersionNode& table = strings.children[0];
  ASSERT_EQ((std::vector<std::wstring>{L"FileVersion", L"InternalName", L"OriginalFilename",
                                       L"ProductVersion"}),
            table.Keys())
      << "the strings, in this order";
  // In the order of the keys asserted above, which also makes sure that there are four children to
  // index.
  const wchar_t* values[] = {L"1.0.0.1", L"Quenvale.exe", L"Quenvale.exe", L"1.0.0.1"};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const VersionNode& s = table.children[i];
    EXPECT_EQ(1, s.type) << "text value";
    EXPECT_EQ(values[i], s.Text());
    EXPECT_TRUE(s.children.empty());
  }

  const VersionNode& vars = root.Child(L"VarFileInfo");
  ASSERT_EQ((std::vector<std::wstring>{L"Translation"}), vars.Keys());
  // Two 16-bit words, low byte first. They say the same as the string table's key 040904e4, and a
  // reader that builds the key from this pair finds the table only if both agree.
  EXPECT_EQ((Bytes{0x09, 0x04, 0xE4, 0x04}), vars.children[0].value)
      << "one pair: language 0x0409, code page 1252";
}

TEST_F(ProgramResources, SystemReadsTheVersionStrings) {
  const std::wstring path = ExePath();
  DWORD ignored = 0;
  // A size of 0 means failure, so it is checked before the buffer is made.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_NE(0u, size) << "error " << GetLastError();
  Bytes info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  void* value = nullptr;
  UINT length = 0;
  // The pointer that comes back leads into info and is not freed; info has to live as long as it
  // is used. The path of a single backslash asks for the fixed part.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
  ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
  EXPECT_EQ(0x10000u, static_cast<VS_FIXEDFILEINFO*>(value)->dwFileVersionMS);
  EXPECT_EQ(0x1u, static_cast<VS_FIXEDFILEINFO*>(value)->dwFileVersionLS);

  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // For binary values the length is in bytes, so 4 is one pair of words.
  ASSERT_EQ(4u, length);
  EXPECT_EQ(0x0409, static_cast<WORD*>(value)[0]);
  EXPECT_EQ(1252, static_cast<WORD*>(value)[1]);

  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"FileVersion", L"1.0.0.1"},
      {L"InternalName", L"Quenvale.exe"},
      {L"OriginalFilename", L"Quenvale.exe"},
      {L"ProductVersion", L"1.0.0.1"},
  };
  for (const auto& [key, expected] : strings) {
    // The table's name is the pair read above in hexadecimal: 0409 for the language and 04e4 for
    // 1252.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
    ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), &value, &length))
        << std::string(query.begin(), query.end());
    EXPECT_EQ(std::wstring(expected), static_cast<const wchar_t*>(value));
  }
}

// --- The executable file ---------------------------------------------------------------------

// The headers of a PE file, and its import directories read through the section table.
class PeFile {
 public:
  explicit PeFile(Bytes bytes) : bytes_(std::move(bytes)) {
    Reader r(bytes_);
    if (r.U16() != IMAGE_DOS_SIGNATURE) throw std::runtime_error("no MZ header");
    r.Seek(0x3C);
    // The inner read gets the offset of the PE signature from the fixed place 0x3C, and the seek
    // then goes there.
    r.Seek(r.U32());
    if (r.U32() != IMAGE_NT_SIGNATURE) throw std::runtime_error("no PE signature");
    std::memcpy(&file_, r.Take(sizeof file_), sizeof file_);
    const std::size_t optional_at = r.pos();
    // The magic number opens the optional header and tells its layout, so it is read first; the
    // position goes back before the header is copied whole.
    magic_ = r.U16();
    // For another layout the object stays usable, but with an empty optional header and no
    // sections. Callers therefore check magic() before they ask for the imports.
    if (magic_ != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return;  // the tests report it
    if (file_.SizeOfOptionalHeader < sizeof optional_)
      throw std::runtime_error("optional header too short");
    r.Seek(optional_at);
    std::memcpy(&optional_, r.Take(sizeof optional_), sizeof optional_);
    // The section table begins after the size stated in the file, which may be larger than the
    // structure just copied.
    r.Seek(optional_at + file_.SizeOfOptionalHeader);
    sections_.resize(file_.NumberOfSections);
    for (IMAGE_SECTION_HEADER& s : sections_) std::memcpy(&s, r.Take(sizeof s), sizeof s);
  }

  const IMAGE_FILE_HEADER& file() const { return file_; }
  const IMAGE_OPTIONAL_HEADER32& optional() const { return optional_; }
  uint16_t magic() const { return magic_; }

  // The names of the sections, in their order. A name longer than 8 characters stands in the
  // COFF string table after the symbols, and the header holds "/" and its offset there.
  std::vector<std::string> SectionNames() const {
    std::vector<std::string> names;
    for (const IMAGE_SECTION_HEADER& s : sections_) {
      const char* short_name = reinterpret_cast<const char*>(s.Name);
      std::string name(short_name, strnlen(short_name, IMAGE_SIZEOF_SHORT_NAME));
      if (!name.empty() && name[0] == '/') {
        if (file_.PointerToSymbolTable == 0)
          throw std::runtime_error("section " + name + " without a string table");
        Reader r(bytes_, file_.PointerToSymbolTable + file_.NumberOfSymbols * 18 +
                             std::stoul(name.substr(1)));
        name.clear();
        for (char c; (c = static_cast<char>(r.U8())) != 0;) name += c;
      }
      names.push_back(name);
    }
    return names;
  }

  // The DLL names of the import directory, then those of the delay-load directory.
  std::vector<std::string> ImportedDlls() const {
    std::vector<std::string> names;
    const auto& dirs = optional_.DataDirectory;
    // An import descriptor is 20 bytes with the name's address at 12; a delay-load one 32
    // bytes with it at 4. Both lists end with an all-zero descriptor.
    const struct {
      int index;
      std::size_t size, name_at;
    } kinds[] = {{IMAGE_DIRECTORY_ENTRY_IMPORT, 20, 12},
                 {IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, 32, 4}};
    for (const auto& kind : kinds) {
      // An address of 0 means that the program has no such directory, as when nothing is loaded
      // with delay.
      if (dirs[kind.index].VirtualAddress == 0) continue;
      // The loop has no count to go by: it ends at the all-zero descriptor, and if that is
      // missing, Take throws at the end of the file.
      for (std::size_t at = Offset(dirs[kind.index].VirtualAddress);; at += kind.size) {
        Reader r(bytes_, at);
        const uint8_t* descriptor = r.Take(kind.size);
        if (std::all_of(descriptor, descriptor + kind.size, [](uint8_t b) { return b == 0; }))
          break;
        uint32_t name_rva;
        std::memcpy(&name_rva, descriptor + kind.name_at, 4);
        // The name is given as an address in memory too, so it goes through Offset like the
        // directory itself.
        Reader name(bytes_, Offset(name_rva));
        std::string s;
        for (char c; (c = static_cast<char>(name.U8())) != 0;) s += c;
        names.push_back(s);
      }
    }
    return names;
  }

 private:
  std::size_t Offset(uint32_t rva) const {
    // Turns an address in the loaded program into a place in the file. In a section with
    // VirtualAddress 0x2000 and PointerToRawData 0x600, the address 0x2010 lies at 0x610. The
    // larger of the two sizes is the limit, since either may exceed the other.
    for (const IMAGE_SECTION_HEADER& s : sections_)
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize,
                                                                        s.SizeOfRawData))
        return rva - s.VirtualAddress + s.PointerToRawData;
    throw std::runtime_error("address " + std::to_string(rva) + " in no section");
  }

  Bytes bytes_;
  IMAGE_FILE_HEADER file_ = {};
  IMAGE_OPTIONAL_HEADER32 optional_ = {};
  uint16_t magic_ = 0;
  std::vector<IMAGE_SECTION_HEADER> sections_;
};

class ProgramFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Bytes bytes = ReadFileBytes(ExePath());
    // Stops before the parser sees an empty file, so the message names the program that could not
    // be read.
    ASSERT_FALSE(bytes.empty()) << "cannot read " << std::string(QUENVALE_EXE);
    pe_ = std::make_unique<PeFile>(std::move(bytes));
  }
  std::unique_ptr<PeFile> pe_;
};

TEST_F(ProgramFile, IsA32BitX86GuiProgram) {
  // Machine and magic are two separate statements in the file, and the program is a 32-bit x86 one
  // when both say so.
  EXPECT_EQ(IMAGE_FILE_MACHINE_I386, pe_->file().Machine);
  EXPECT_EQ(IMAGE_NT_OPTIONAL_HDR32_MAGIC, pe_->magic()) << "PE32, not PE32+";
  EXPECT_TRUE(pe_->file().Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE);
  EXPECT_TRUE(pe_->file().Characteristics & IMAGE_FILE_32BIT_MACHINE);
  EXPECT_FALSE(pe_->file().Characteristics & IMAGE_FILE_DLL);
  // With the GUI subsystem the system opens no console window when the program starts.
  EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, pe_->optional().Subsystem);
}

TEST_F(ProgramFile, ReleaseBuildCarriesNoDebugSections) {
  // The static runtime brings debug sections of its own; a Release build strips them.
  const std::string build_type = QUENVALE_BUILD_TYPE;
  if (build_type != "Release") GTEST_SKIP() << "a " << build_type << " build keeps them";
  const std::vector<std::string> names = pe_->SectionNames();
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), ".text"));
  std::vector<std::string> debug;
  std::copy_if(names.begin(), names.end(), std::back_inserter(debug),
               [](const std::string& name) { return name.rfind(".debug", 0) == 0; });
  EXPECT_EQ(std::vector<std::string>{}, debug) << "debug sections";
}

TEST_F(ProgramFile, ImportsOnlyDllsOfTheSystem) {
  // Linked statically, the program needs no compiler runtime beside it: every DLL it names
  // is one the system itself has in its system directory.
  ASSERT_EQ(IMAGE_NT_OPTIONAL_HDR32_MAGIC, pe_->magic());
  const std::vector<std::string> dlls = pe_->ImportedDlls();
  // Without this an empty list would pass, because the loop below would have nothing to check.
  EXPECT_FALSE(dlls.empty());
  wchar_t system[MAX_PATH];
  ASSERT_NE(0u, GetSystemDirectoryW(system, MAX_PATH));
  for (const std::string& dll : dlls) {
    SCOPED_TRACE(dll);
    // Import names vary in case, so the search for runtime names uses a lower-case copy. The path
    // further down keeps the original, as Windows file lookups ignore case.
    std::string lower = dll;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* runtime : {"libgcc", "libstdc++", "libwinpthread", "mingw", "libssp"})
      EXPECT_EQ(std::string::npos, lower.find(runtime)) << "a compiler runtime DLL";
    // Each byte is widened to one character, which is right for plain ASCII names.
    const std::wstring path = std::wstring(system) + L"\\" + std::wstring(dll.begin(), dll.end());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()))
        << "not in the system directory";
  }
}

}  // namespace
