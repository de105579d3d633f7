#include "images/AlbumSync.h"

#include <json-c/json.h>

#include <boost/regex.hpp>
#include <memory>

#include "market/FormEncoding.h"
#include "platform/Encoding.h"

namespace orvanta {
namespace {

constexpr char kAlbumListPath[] = "/album/album_list.htm";
constexpr char kAlbumPagePath[] = "/album/image_list.htm?album_id=";
constexpr char kImageListPath[] =
    "/album/ajax/image_detail_list.json?_input_charset=UTF-8&_ts=1395339363231&opts=imgOriginal";

// The check covers the whole body, so a single invalid sequence sends all of it through the GBK
// decoder; plain ASCII passes unchanged.
std::string PageText(std::string body) {
  return IsValidUtf8(body) ? std::move(body) : GbkToUtf8(body);
}

// Group 1 of every match (or only the first), in page order. A match too complex for the
// engine counts as no match.
std::vector<std::string> Matches(const std::string& text, const boost::regex& pattern,
                                 bool firstOnly) {
  std::vector<std::string> out;
  try {
    for (boost::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
      // str() copies the group out of text, which lets callers pass a temporary as text and keep
      // the results.
      out.push_back((*it)[1].str());
      if (firstOnly) break;
    }
  } catch (const std::runtime_error&) {
    // fall through with what was found so far
  }
  return out;
}

HttpResponse Send(const HttpTransport& http, std::stop_token stop, std::string url,
                  HttpMethod method = HttpMethod::Get, std::string body = {}) {
  HttpRequestOptions options;
  options.url = std::move(url);
  options.method = method;
  options.body = std::move(body);
  options.useSession = true;
  options.stop = std::move(stop);
  return http.Request(options);
}

// A server error page is a failed request too, not an album list without albums.
bool Answered(const HttpResponse& r) {
  return r.Ok() && r.status < 400;
}

std::string Encode(const std::string& value) {
  return FormUrlEncode(value, FormCharset::Utf8);
}

// Addresses of "dataList"[i]["imgOriginal"]; false when the text has no such list.
bool ReadImageList(const std::string& json, std::vector<std::string>& out) {
  std::unique_ptr<json_tokener, decltype(&json_tokener_free)> tok(json_tokener_new(),
                                                                  json_tokener_free);
  if (!tok) return false;
  json_object* root = json_tokener_parse_ex(tok.get(), json.data(), static_cast<int>(json.size()));
  // Only root is owned; list, item and address below are borrowed from it, so strings have to be
  // copied out before owner releases the tree.
  std::unique_ptr<json_object, decltype(&json_object_put)> owner(root, json_object_put);
  if (!root || json_tokener_get_error(tok.get()) != json_tokener_success) return false;
  json_object* list = nullptr;
  if (!json_object_is_type(root, json_type_object) ||
      !json_object_object_get_ex(root, "dataList", &list) ||
      !json_object_is_type(list, json_type_array)) {
    return false;
  }
  size_t n = json_object_array_length(list);
  // The limit counts accepted addresses, not positions: if 5 of the first 105 entries have no
  // string address, the loop reads all 105 to collect 100.
  for (size_t i = 0; i < n && out.size() < static_cast<size_t>(kAlbumImagesPerSync); ++i) {
    json_object* item = json_object_array_get_idx(list, i);
    json_object* address = nullptr;
    if (item && json_object_object_get_ex(item, "imgOriginal", &address) &&
        json_object_is_type(address, json_type_string)) {
      out.emplace_back(json_object_get_string(address),
                       static_cast<size_t>(json_object_get_string_len(address)));
    }
  }
  // An empty array also gets here, so an album without pictures is a success with no addresses.
  return true;
}

}  // namespace

AlbumListing ListAlbumImages(const HttpTransport& http, const std::string& albumHost,
                             int albumNumber, std::stop_token stop) {
  // Compiled once, on the first call. The lazy group stops at the first closing text, so two
  // inputs on a page give two ids rather than one long match, and [\s\S] lets a value span lines.
  static const boost::regex kAlbumId(
      R"re(<input type="hidden" name="albumId" value="([\s\S]*?)" />)re");
  static const boost::regex kToken(
      R"re(<input name='_csrf_token' type='hidden' value='([\s\S]*?)'>)re");
  if (albumNumber < 1) albumNumber = 1;
  const std::string base = "http://" + albumHost;
  AlbumListing listing;
  auto failed = [&listing](const HttpResponse& r) {
    listing.outcome = AlbumSyncOutcome::kRequestFailed;
    listing.detail = r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error;
    return listing;
  };

  HttpResponse list = Send(http, stop, base + kAlbumListPath);
  if (!Answered(list)) return failed(list);
  std::vector<std::string> albums = Matches(PageText(std::move(list.body)), kAlbumId, false);
  listing.albumCount = static_cast<int>(albums.size());
  if (albums.empty()) {
    listing.outcome = AlbumSyncOutcome::kNoAlbums;
    return listing;
  }
  if (static_cast<size_t>(albumNumber) > albums.size()) {
    listing.outcome = AlbumSyncOutcome::kNoSuchAlbum;
    return listing;
  }
  const std::string albumId = albums[static_cast<size_t>(albumNumber) - 1];

  HttpResponse page = Send(http, stop, base + kAlbumPagePath + Encode(albumId));
  if (!Answered(page)) return failed(page);
  std::vector<std::string> token = Matches(PageText(std::move(page.body)), kToken, true);

  // A page without a token does not stop the sequence: the field is sent empty and the answer
  // decides the outcome.
  HttpResponse images =
      Send(http, stop, base + kImageListPath, HttpMethod::Post,
           "_csrf_token=" + Encode(token.empty() ? std::string() : token.front()) +
               "&album_id=" + Encode(albumId) +
               "&source=picman&start=1&end=" + std::to_string(kAlbumImagesPerSync));
  if (!Answered(images)) return failed(images);
  if (!ReadImageList(images.body, listing.addresses)) {
    listing.outcome = AlbumSyncOutcome::kNoImageList;
  }
  return listing;
}

std::string AlbumSyncStatusText(const AlbumListing& listing, int albumNumber, size_t added,
                                size_t alreadyInGroup) {
  if (albumNumber < 1) albumNumber = 1;
  switch (listing.outcome) {
    case AlbumSyncOutcome::kNoAlbums:
      return "同步相册失败：没有找到相册，请先登录";
    case AlbumSyncOutcome::kNoSuchAlbum:
      return "同步相册失败：没有第" + std::to_string(albumNumber) + "个相册（共" +
             std::to_string(listing.albumCount) + "个相册）";
    case AlbumSyncOutcome::kRequestFailed:
      return "同步相册失败：网络请求失败（" + listing.detail + "）";
    case AlbumSyncOutcome::kNoImageList:
      return "同步相册失败：没有读到相册的图片列表，请确认已登录";
    case AlbumSyncOutcome::kOk:
      break;
  }
  const std::string known =
      alreadyInGroup > 0 ? "，" + std::to_string(alreadyInGroup) + "张已在分组中" : "";
  if (added + alreadyInGroup < listing.addresses.size()) {
    return "图片库已满（最多1000条记录），只添加了" + std::to_string(added) + "张新图片" + known;
  }
  return "同步相册完毕：新添加了" + std::to_string(added) + "张图片" + known;
}

}  // namespace orvanta
