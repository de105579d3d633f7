// Picture manager of the demo marketplace: album list, album page with its form token, the JSON
// image list (answered only with the session's token), and generated pictures for every image
// address it hands out.
#include <httplib.h>

#include <algorithm>
#include <cstdio>

#include "demo_market/DemoState.h"
#include "demo_market/DemoText.h"
#include "market/FormEncoding.h"
#include "platform/TextUtil.h"

namespace orvanta::demo {

namespace {

// Longest image list one request may ask for: a bound on the answer's size.
constexpr int kMaxImagesPerRequest = 500;

// Number 7 of album 1002 gives /img/ibank/1002/007.jpg. Three digits are a minimum, so 1000 keeps
// all four.
std::string ImagePath(const std::string& albumId, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d", number);
  return "/img/ibank/" + albumId + "/" + name + ".jpg";
}

// The pointer leads into state.albums and holds only while state.mu is held, so callers copy the
// album before unlocking. An unknown id gives nullptr.
const Album* FindAlbum(const State& state, const std::string& id) REQUIRES(state.mu) {
  for (const Album& album : state.albums) {
    if (album.id == id) return &album;
  }
  return nullptr;
}

std::string LoginHint(const State& state, const Call& call) {
  return "<p class=\"err\">您还没有登录或登录已超时，请先<a href=\"" +
         HtmlEscape(state.Url(call, Site::Login, "/member/signin.htm")) + "\">登录</a>。</p>";
}

void AlbumList(State& state, const Call& call, httplib::Response& res) {
  std::vector<Album> albums;
  bool loggedIn = false;
  {
    // Session and albums are read under one lock, and the page is built from the copies so that
    // other requests need not wait for it.
    MutexLock lock(state.mu);
    loggedIn = state.FindSession(call) != nullptr;
    albums = state.albums;
  }
  if (!loggedIn) {
    SendHtml(res, PageFrame("我的相册", LoginHint(state, call), true), true);
    return;
  }
  std::string body = "<h2>我的相册</h2>\n<table>\n<tr><th>相册</th><th>图片数</th></tr>\n";
  for (const Album& album : albums) {
    body += "<tr><td><input type=\"hidden\" name=\"albumId\" value=\"" + album.id +
            "\" />\n<a href=\"/album/image_list.htm?album_id=" + album.id + "\">" +
            HtmlEscape(album.name) + "</a></td><td>" + std::to_string(album.imageCount) +
            "</td></tr>\n";
  }
  body += "</table>";
  SendHtml(res, PageFrame("我的相册 - 图片管理", body, true), true);
}

void AlbumPage(State& state, const Call& call, httplib::Response& res) {
  std::string albumId = call.Param("album_id");
  std::string csrf;
  Album album;
  bool found = false;
  {
    MutexLock lock(state.mu);
    if (const Session* session = state.FindSession(call)) csrf = session->csrf;
    if (const Album* a = FindAlbum(state, albumId)) {
      album = *a;
      found = true;
    }
  }
  // An empty token stands for no session. This is tested before the album, so a visitor who is not
  // logged in gets the login hint even for an unknown id.
  if (csrf.empty()) {
    SendHtml(res, PageFrame("相册", LoginHint(state, call), true), true);
    return;
  }
  // The form carries the session's token, which ImageListJson expects back as _csrf_token. It is
  // sent even when the album does not exist.
  std::string body = "<form id=\"J_AlbumForm\">\n<input name='_csrf_token' type='hidden' value='" +
                     csrf + "'>\n</form>\n";
  if (!found) {
    body += "<p class=\"err\">相册不存在。</p>";
  } else {
    body += "<h2>" + HtmlEscape(album.name) + "（共 " + std::to_string(album.imageCount) +
            " 张）</h2>\n<div>\n";
    // The heading gives the full count but the page shows at most 24 pictures: album 1001 shows 24
    // of 150, album 1002 all 12.
    for (int i = 1; i <= std::min(album.imageCount, 24); ++i) {
      body += "<img src=\"" + ImagePath(album.id, i) + "\" width=\"80\" height=\"80\"> ";
    }
    body += "\n</div>";
  }
  SendHtml(res, PageFrame("相册 - 图片管理", body, true), true);
}

void ImageListJson(State& state, const Call& call, httplib::Response& res) {
  auto form = SplitFormBody(call.req.body);
  std::string token = FormValue(form, "_csrf_token");
  std::string albumId = FormValue(form, "album_id");
  // Image numbers start at 1, so a start of 0 or less becomes 1.
  int start = std::max(1, ToIntOrZero(FormValue(form, "start")));
  int end = ToIntOrZero(FormValue(form, "end"));
  // An end before the start asks for the single image at start. The limit then counts from start:
  // 101 to 900 becomes 101 to 600.
  if (end < start) end = start;
  end = std::min(end, start + kMaxImagesPerRequest - 1);

  // Stays empty when all checks pass; otherwise it is both the error flag and the message sent.
  std::string failure;
  Album album;
  {
    MutexLock lock(state.mu);
    const Session* session = state.FindSession(call);
    const Album* found = FindAlbum(state, albumId);
    // The session is tested first because the token check dereferences it. An empty token is
    // refused outright, so it can never match an empty session token.
    if (!session) {
      failure = "not logged in";
    } else if (token.empty() || token != session->csrf) {
      failure = "invalid csrf token";
    } else if (!found) {
      failure = "album not found";
    } else {
      album = *found;
    }
  }
  if (!failure.empty()) {
    // No "dataList" at all: the caller then adds nothing.
    res.set_content("{\"success\":false,\"message\":" + JsonQuote(failure) + "}",
                    "application/json; charset=utf-8");
    return;
  }
  // total is the size of the whole album, not of this answer, so a caller can tell whether more
  // images remain.
  std::string json = "{\"success\":true,\"total\":" + std::to_string(album.imageCount) +
                     ",\"albumId\":" + JsonQuote(album.id) + ",\"dataList\":[";
  // The range is cut to the album: 101 to 200 of album 1001 lists 101 to 150. A start past the
  // last image gives success with an empty dataList.
  for (int i = start; i <= std::min(end, album.imageCount); ++i) {
    std::string url = state.Url(call, Site::Album, ImagePath(album.id, i));
    // Compared with start, not 1, since the first entry of the answer may have any number.
    if (i > start) json += ",";
    json += "\n{\"id\":" + std::to_string(i) +
            ",\"name\":" + JsonQuote(album.name + " " + std::to_string(i)) +
            ",\"imgOriginal\":" + JsonQuote(url) +
            ",\"imgUrl\":" + JsonQuote(url + "_100x100.jpg") + "}";
  }
  json += "]}";
  res.set_content(json, "application/json; charset=utf-8");
}

// A picture for any address under /img/: a coloured square with the image's name on it.
void Picture(State&, const Call& call, httplib::Response& res) {
  size_t hash = std::hash<std::string>{}(call.path);
  // Holds "#", six hex digits and the terminator. Each part is 90 to 229, that is 5a to e5, so it
  // always takes two digits.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", 90 + static_cast<int>(hash % 140),
                90 + static_cast<int>((hash >> 8) % 140),
                90 + static_cast<int>((hash >> 16) % 140));
  std::string name = call.path.substr(call.path.rfind('/') + 1);
  // Cutting at the first dot gives a thumbnail the label of its original: 007.jpg and
  // 007.jpg_100x100.jpg both show 007. The colour comes from the full path, so it may differ
  // between them.
  name = name.substr(0, name.find('.'));
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\" "
      "viewBox=\"0 0 400 400\">\n<rect width=\"400\" height=\"400\" fill=\"" +
      std::string(colour) +
      "\"/>\n<text x=\"200\" y=\"215\" text-anchor=\"middle\" font-family=\"sans-serif\" "
      "font-size=\"48\" fill=\"#fff\">" +
      HtmlEscape(name) + "</text>\n</svg>\n";
  res.set_header("Cache-Control", "max-age=3600");
  res.set_content(svg, "image/svg+xml");
}

}  // namespace

// Only a count is stored per album; addresses and pictures are derived from it on request. No lock
// is taken here, while the handlers read albums under state.mu, so call this before requests are
// served.
void SeedAlbums(State& state) {
  state.albums.push_back(Album{"1001", "产品主图", 150});
  state.albums.push_back(Album{"1002", "细节图", 12});
}

void AddAlbumRoutes(std::vector<Route>& routes) {
  routes.push_back({Site::Album, "GET", "/album/album_list.htm", AlbumList});
  routes.push_back({Site::Album, "GET", "/album/image_list.htm", AlbumPage});
  routes.push_back({Site::Album, "POST", "/album/ajax/image_detail_list.json", ImageListJson});
  // The wildcard also catches the thumbnail addresses from ImageListJson, which lie under /img/
  // too.
  routes.push_back({Site::Album, "GET", "/img/*", Picture});
}

}  // namespace orvanta::demo
