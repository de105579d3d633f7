// The endpoint settings as a seller edits them: host and address rules, the endpoints file kept
// as written around the edited values, its atomic replacement, and the values of a running
// program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/EndpointSettings.h"
#include "platform/EndpointsFile.h"
#include "platform/HostName.h"
#include "platform/IniEdit.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// Expected in two forms: alone for host settings, and behind the prefix “主机名有误：” when the port
// inside UpdateServiceUrl is out of range.
const std::string kPortReason = "端口必须是 1 到 65535 之间的数字";

// Sends each row through both entry points: EndpointProblem must return the exact text of the row,
// and SetEndpoint must accept the value exactly when that text is empty.
TEST(HostName, TableOfSellerInputs) {
  const std::string label63(63, 'a');
  // Three labels of 63 with three dots are 192 characters, and 61 more make 253, the longest name
  // accepted. The row that appends one b reaches 254 while its last label is still 62 long, so it
  // breaks the total length but not the label rule.
  const std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  struct Case {
    const char* setting;
    std::string input;
    std::string reason;  // empty: accepted
  };
  // Several inputs break more than one rule, and the row fixes which reason is given: a host with
  // a scheme also contains slashes, and the input with CR LF also contains a blank. The 20-digit
  // port does not fit in 64 bits, so a parser that wraps round could take it for a valid number.
  const Case cases[] = {
      // valid
      {"PortalHost", "portal.example.com", ""},
      {"PortalHost", "Portal-1.Example.COM:8080", ""},
      {"PortalHost", "  portal.example.com  ", ""},  // blanks around are trimmed, as the reader does
      {"PortalHost", "localhost", ""},
      {"BaiduPingHost", "127.0.0.1:65535", ""},
      {"BaiduSearchHost", "[::1]:8080", ""},
      {"BaiduSearchHost", "[2001:db8::1]", ""},
      {"PortalHost", "xn--fsqu00a.xn--fiqs8s", ""},  // an IDN in its ASCII form
      {"PortalHost", name253, ""},
      // empty where empty is allowed (not set)
      {"PortalHost", "", ""},
      {"PortalDomain", "   ", ""},
      // empty where a built-in value would be lost
      {"BaiduPingHost", "", "不能为空"},
      {"MarketplaceOfferHost", " ", "不能为空"},
      // scheme, path, user part, spaces, control characters
      {"PortalHost", "http://portal.example.com", "只填主机名，不要带“http://”等协议头"},
      {"PortalHost", "portal.example.com/member/my022.php",
       "只填主机名，不要带路径或参数（“/”及其后的部分）"},
      {"PortalHost", "portal.example.com?x=1", "只填主机名，不要带路径或参数（“/”及其后的部分）"},
      {"PortalHost", "1688.com@evil.test", "不能含有用户名（“@”）"},
      {"PortalHost", "portal example.com", "不能含有空格"},
      {"PortalHost", "portal\xE3\x80\x80" "example.com", "不能含有空格"},  // full-width space
      {"PortalHost", "a.test\r\nX: 1", "含有控制字符"},
      // IDN not converted, other characters
      {"PortalHost", "例子.中国", "只能使用英文字母、数字、“-”和“.”（中文域名请写成 xn-- 形式）"},
      {"PortalHost", "my_host.example.com", "含有不允许的字符“_”：只能使用英文字母、数字、“-”和“.”"},
      // label and length rules
      {"PortalHost", label63 + "a.example.com", "太长：每段（两个“.”之间）最长 63 个字符"},
      {"PortalHost", name253 + "b", "太长：主机名最长 253 个字符"},
      {"PortalHost", "-portal.example.com", "每段不能以“-”开头或结尾"},
      {"PortalHost", "portal..example.com", "不能含有连续的“.”"},
      {"PortalHost", ".example.com", "不能以“.”开头或结尾"},
      {"PortalHost", "999.1.1.1", "不是有效的 IPv4 地址"},
      {"PortalHost", "::1", "IPv6 地址要写在方括号中，如 [::1]:8080"},
      {"PortalHost", "[::g]:80", "不是有效的 IPv6 地址"},
      // ports
      {"PortalHost", "portal.example.com:0", kPortReason},
      {"PortalHost", "portal.example.com:65536", kPortReason},
      {"PortalHost", "portal.example.com:", kPortReason},
      {"PortalHost", "portal.example.com:80a", kPortReason},
      {"PortalHost", "portal.example.com:99999999999999999999", kPortReason},
      {"PortalHost", ":8080", "缺少主机名"},
      {"PortalDomain", "demo.test:80", "域名不能带端口"},
      {"MarketplaceDomain", "1688.com", ""},
      // the update address
      {"UpdateServiceUrl", "", ""},
      {"UpdateServiceUrl", "https://update.example.com/orvanta/update.json?v=1", ""},
      {"UpdateServiceUrl", "HTTP://Update.Example.com:8080", ""},
      {"UpdateServiceUrl", "ftp://update.example.com/x", "只支持 http:// 或 https:// 地址"},
      {"UpdateServiceUrl", "update.example.com/x", "要以 http:// 或 https:// 开头"},
      {"UpdateServiceUrl", "http:///update.json", "缺少主机名"},
      {"UpdateServiceUrl", "http://user:pw@update.example.com/", "地址中不能含有用户名或密码（“@”）"},
      {"UpdateServiceUrl", "http://update.example.com:99999/", "主机名有误：" + kPortReason},
      {"UpdateServiceUrl", "http://update example.com/", "不能含有空格"},
      {"UpdateServiceUrl", "http://更新.example.com/", "含有非英文字符：请写成百分号编码（%XX）形式"},
      {"UpdateServiceUrl", "http://u.example.com/" + std::string(2048, 'x'), "地址太长：最长 2048 个字符"},
      {"NoSuchSetting", "a.test", "未知的设置"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EndpointProblem(c.setting, c.input), c.reason) << c.setting << "=" << c.input;
    Endpoints e;
    EXPECT_EQ(SetEndpoint(e, c.setting, c.input), c.reason.empty()) << c.setting << "=" << c.input;
  }
  // These two checks refuse empty text themselves. That an empty PortalHost or UpdateServiceUrl
  // passes above is decided per setting, so a direct caller has to deal with "not set" first.
  EXPECT_EQ(HostNameProblem("", PortRule::kAllowed), "不能为空");
  EXPECT_EQ(WebAddressProblem(""), "不能为空");
}

TEST(HostName, NoAddressIsBuiltOnAnEmptyHost) {
  EXPECT_EQ(HttpAddress("portal.test", "/member/my022.php?"), "http://portal.test/member/my022.php?");
  EXPECT_EQ(HttpAddress("", "/member/my022.php?"), "");
  Endpoints e;
  e.MarketplaceOfferHost.clear();
  EXPECT_EQ(e.OfferFormAddress(), "");
  // BaiduPingHost is asked for too but keeps its built-in value, so the sentence names just the
  // two empty settings, by their display names and in the order asked.
  EXPECT_EQ(MissingSettingsText(e, {"PortalHost", "BaiduPingHost", "PortalDomain"}),
            "未设置门户网站主机和门户网站域名，请在“设置”中填写");
  e.PortalHost = "p.test";
  e.PortalDomain = "test";
  EXPECT_EQ(MissingSettingsText(e, {"PortalHost", "PortalDomain"}), "");
}

// A file a seller edited by hand: a comment, blank lines, an unknown key, the same key in another
// section, a quoted value, a duplicate, CR LF line ends and a GBK comment.
TEST(IniEdit, ChangesOnlyTheValues) {
  // These GBK bytes are not valid UTF-8, so the line shows that the editor passes text through as
  // bytes.
  const std::string gbkComment = Utf8ToGbk("; 门户网站");
  const std::string before =
      "; my endpoints\r\n"
      "\r\n"
      "[Other]\r\n"
      "PortalHost=other.example\r\n"
      "[Endpoints]\r\n" +
      gbkComment +
      "\r\n"
      "portalhost = \"old.example\"\r\n"
      "MyOwnKey=keep me\r\n"
      "BaiduPingHost=ping.old\r\n"
      "PortalHost=old2.example\r\n"
      "\r\n"
      "; the next section\r\n"
      "[Tail]\r\n"
      "x=1\r\n";
  // The section is found although its case differs. Both PortalHost lines in it change, so a
  // reader taking the first and one taking the last agree; the one under [Other] stays.
  // PortalDomain is missing and goes after the last key, ahead of the blank line before [Tail].
  // UpdateServiceUrl is missing too, but its false flag keeps it from being added.
  const std::string after = EditIniText(before, "endpoints",
                                        {{"PortalHost", "new.example"},
                                         {"BaiduPingHost", "ping.new"},
                                         {"PortalDomain", "example"},
                                         {"UpdateServiceUrl", "", false}});
  EXPECT_EQ(after,
            "; my endpoints\r\n"
            "\r\n"
            "[Other]\r\n"
            "PortalHost=other.example\r\n"
            "[Endpoints]\r\n" +
                gbkComment +
                "\r\n"
                "portalhost = \"new.example\"\r\n"
                "MyOwnKey=keep me\r\n"
                "BaiduPingHost=ping.new\r\n"
                "PortalHost=new.example\r\n"
                "PortalDomain=example\r\n"
                "\r\n"
                "; the next section\r\n"
                "[Tail]\r\n"
                "x=1\r\n");
}

TEST(IniEdit, AddsTheSectionWhereThereIsNone) {
  struct Case {
    std::string before, after;
  };
  // An empty text gets no blank line before the new section, other text does. In the third row the
  // header follows a UTF-8 byte order mark; taken as part of the line, it would hide the section
  // and a second one would be added. The last row takes over CR LF, and in the last two the added
  // key ends without a line break, as the old last line did.
  const Case cases[] = {
      {"", "[Endpoints]\nPortalHost=p.test\n"},
      {"; only a comment", "; only a comment\n\n[Endpoints]\nPortalHost=p.test\n"},
      {"\xEF\xBB\xBF[Endpoints]", "\xEF\xBB\xBF[Endpoints]\nPortalHost=p.test"},
      {"[Endpoints]\r\nA=1", "[Endpoints]\r\nA=1\r\nPortalHost=p.test"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditIniText(c.before, "Endpoints", {{"PortalHost", "p.test"}}), c.after) << c.before;
  }
}

TEST(EndpointsFile, RoundTripKeepsTheSellersTextAndTheDefaultsOpen) {
  TempDir dir;
  const std::string path = dir.Write("endpoints.ini",
                                     "# written by hand\n[Endpoints]\nSomethingElse=42\n"
                                     "PortalHost=old.example\n");
  Endpoints defaults;
  ASSERT_EQ(SaveEndpointsFile(path,
                              {{"PortalHost", "portal.example"},
                               {"PortalDomain", "example"},
                               {"BaiduPingHost", defaults.BaiduPingHost},  // default: not added
                               {"UpdateServiceUrl", ""}},                  // empty default too
                              defaults),
            "");
  // BaiduPingHost stays out of the file, so this seller follows the built-in value if that
  // changes. PortalDomain differs from its default and is added after the last key.
  EXPECT_EQ(ReadFileBytes(path),
            "# written by hand\n[Endpoints]\nSomethingElse=42\nPortalHost=portal.example\n"
            "PortalDomain=example\n");
  const Endpoints loaded = ApplyEndpointsFile(defaults, path);
  EXPECT_EQ(loaded.PortalHost, "portal.example");
  EXPECT_EQ(loaded.PortalDomain, "example");
  // What the window shows: the file's own text, a hand-made mistake included.
  dir.Write("endpoints.ini", "[Endpoints]\nPortalHost=a.test\nportalhost=http://bad\nFoo=1\n");
  // Keys come back in the program's own spelling, the later of two lines wins, unknown keys such
  // as Foo are dropped, and the value is not checked.
  EXPECT_EQ(ReadEndpointsFileValues(path),
            (std::map<std::string, std::string>{{"PortalHost", "http://bad"}}));
  // The later value fails the host rules and leaves a.test from the earlier line in place, instead
  // of falling back to the default.
  EXPECT_EQ(ApplyEndpointsFile(defaults, path).PortalHost, "a.test");  // the mistake is refused
}

TEST(EndpointsFile, AFailedWriteLeavesTheOldFileAndSaysWhy) {
  TempDir dir;
  const std::string old = "; keep\n[Endpoints]\nPortalHost=old.example\n";
  const std::string path = dir.Write("endpoints.ini", old);
  // The long address makes the new text more than 500 bytes, past the 100-byte limit set below,
  // while the old text has 42.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"PortalHost", "portal.example.com"}, {"UpdateServiceUrl", "http://u.example.com/" + std::string(500, 'x')}};
  // endpoints.ini alone gives 1; a temporary file beside it would give 2.
  auto leftovers = [&] {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.exists();
    return files;
  };

  // A read-only folder (root writes anyway: then this case proves nothing and is skipped).
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  if (access(dir.Path().c_str(), W_OK) != 0) {
    const std::string error = SaveEndpointsFile(path, values, Endpoints{});
    EXPECT_NE(error.find("没有写入权限"), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(path), old);
  }
  // Write permission has to be back before the next case, which must fail on the file size and not
  // on the folder.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);

  // A write that breaks off half-way (here: the process may not write a file that big).
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Lowering just the soft limit lets the process raise it again without privileges. With SIGXFSZ
  // ignored, a write past 100 bytes returns an error instead of ending the test program.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string error = SaveEndpointsFile(path, values, Endpoints{});
  // The limit covers the whole process, so it is lifted before the checks, whose output may itself
  // go to a file.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_NE(error.find("无法写入 " + path), std::string::npos) << error;
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(leftovers(), 1);  // no temporary file left behind

  // A folder that does not exist.
  EXPECT_EQ(SaveEndpointsFile(dir.File("gone/endpoints.ini"), values, Endpoints{}),
            "无法在文件夹 " + dir.File("gone") + " 中写入（文件夹不存在）");
}

TEST(AtomicFile, KeepsTheModeAndTheLink) {
  TempDir dir;
  const std::string real = dir.Write("real.ini", "old");
  // 0640 differs from the 0600 of a file made by mkstemp and from the 0644 usual under umask 022,
  // so a replacement that does not carry the mode over shows up.
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  const std::string link = dir.File("link.ini");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  // Renaming a temporary file onto link.ini itself would replace the link with a plain file and
  // leave real.ini at "old", so the write has to reach the target of the link.
  ASSERT_EQ(WriteFileAtomically(link, "new"), "");
  EXPECT_EQ(ReadFileBytes(real), "new");
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(EndpointSettings, SavedValuesTakeEffectWhereTheProgramReadsThemAnew) {
  EndpointSettings settings;
  settings.SetSources({"/x/endpoints.ini", Endpoints{}, {{"BaiduSearchHost", "search.cli"}}});
  Endpoints start;
  start.PortalHost = "start.example";
  settings.RecordSaved({{"PortalHost", "saved.example"},
                        {"BaiduSearchHost", "search.saved"},       // the command line wins
                        {"MarketplaceOfferHost", "offer.saved"}});  // needs a restart
  // Saved values are laid over start, with two exceptions. BaiduSearchHost keeps what start holds,
  // which here is the default, since search.cli was not put into start. MarketplaceOfferHost keeps
  // the running value until the next start.
  const Endpoints now = settings.Effective(start);
  EXPECT_EQ(now.PortalHost, "saved.example");
  EXPECT_EQ(now.BaiduSearchHost, start.BaiduSearchHost);
  EXPECT_EQ(now.MarketplaceOfferHost, start.MarketplaceOfferHost);
  std::string held;
  EXPECT_TRUE(settings.CommandLineHolds("baidusearchhost", &held));
  EXPECT_EQ(held, "search.cli");
  EXPECT_FALSE(settings.CommandLineHolds("PortalHost"));
  // Of the two spellings of PortalHost the later wins and is stored under the program's own name.
  // bad/x fails the domain rules, --demo is no setting and --BaiduPingHost has no value, so these
  // three leave no entry.
  EXPECT_EQ(CommandLineEndpoints({"orvanta", "--portalhost=a.test", "--PortalHost=b.test",
                                  "--PortalDomain=bad/x", "--demo", "--BaiduPingHost"}),
            (EndpointSettings::Values{{"PortalHost", "b.test"}}));
}

}  // namespace
}  // namespace orvanta
