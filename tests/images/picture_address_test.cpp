/*
 * Runs typed picture addresses through CheckPictureAddress and expects either the cleaned address
 * or a refusal that names the cause. Blanks, line ends and the wide space U+3000 are cut from both
 * ends but refused inside. The scheme is accepted in capitals, and the letter case of the address
 * is kept.
 */
#include <gtest/gtest.h>

#include "images/PictureAddress.h"

namespace orvanta {
namespace {

TEST(PictureAddressTest, TypedAddressesAreTrimmedOrRefusedWithAReason) {
  struct Case {
    const char* typed;
    const char* address;  // nullptr: refused
    const char* reason;   // a piece of the refusal
  } cases[] = {
      {"http://img.example.com/a.jpg", "http://img.example.com/a.jpg", ""},
      {"  https://img.example.com/a.jpg\r\n", "https://img.example.com/a.jpg", ""},
      {"\t\u3000HTTP://Img.example.com/A.JPG\u3000", "HTTP://Img.example.com/A.JPG", ""},
      {"http://127.0.0.1:8080/p?x=1#y", "http://127.0.0.1:8080/p?x=1#y", ""},
      {"http://图片.中国/甲.jpg", "http://图片.中国/甲.jpg", ""},
      {"", nullptr, "不能为空"},
      {" \u3000\t", nullptr, "不能为空"},
      {"img.example.com/a.jpg", nullptr, "http://"},
      {"ftp://img.example.com/a.jpg", nullptr, "http://"},
      {"javascript:alert(1)", nullptr, "http://"},
      {"file:///etc/passwd", nullptr, "http://"},
      {"http:/img.example.com/a.jpg", nullptr, "http://"},
      {"http://", nullptr, "域名"},
      {"https:///a.jpg", nullptr, "域名"},
      {"http://img.example.com/a b.jpg", nullptr, "空格"},
      {"http://img.example.com/a\u3000b.jpg", nullptr, "空格"},
      {"http://a.com/1.jpg\nhttp://a.com/2.jpg", nullptr, "换行"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    PictureAddressCheck r = CheckPictureAddress(c.typed);
    if (c.address) {
      EXPECT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.address, c.address);
    } else {
      EXPECT_FALSE(r.ok());
      // Looks for a fragment, so the rest of the message may change freely. A refused case needs a
      // non-empty reason, because an empty one is found in every string.
      EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
  }
}

}  // namespace
}  // namespace orvanta
