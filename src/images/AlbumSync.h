// The image addresses of one of the seller's marketplace albums, read with the session cookie:
// the album list page gives the album ids (in page order), the album page of the chosen album
// gives the form token, and the JSON image list gives the full-size addresses ("dataList",
// member "imgOriginal"), at most the album's first 100.
//
// Every request goes to "http://" + the album host with the marketplace session. Pages are read
// as UTF-8, or decoded from GBK when they are not valid UTF-8. Album id and token are untrusted
// page text: they are percent-encoded where they go into the address and the body.
//
// The outcome tells why nothing came back (not logged in, no such album, a request failed, no
// image list), so the window can say so. Pure function over the transport; thread-safe (runs on
// a worker).
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace orvanta {

inline constexpr int kAlbumImagesPerSync = 100;

enum class AlbumSyncOutcome {
  kOk,             // `addresses` holds the album's images (possibly none)
  kNoAlbums,       // the album list shows no album: usually not logged in
  kNoSuchAlbum,    // fewer albums than the number asked for
  kRequestFailed,  // a request got no answer; `detail` says why
  kNoImageList,    // the answer had no image list (session or token refused)
};

struct AlbumListing {
  AlbumSyncOutcome outcome = AlbumSyncOutcome::kOk;
  std::vector<std::string> addresses;
  int albumCount = 0;  // albums found on the list page
  std::string detail;  // the failed request's reason
};

// `albumNumber` is 1-based (the album's position on the seller's album list); numbers below 1
// are taken as 1. A requested `stop` ends the request in flight (kRequestFailed, detail
// kHttpCancelled) and sends no further one.
[[nodiscard]] AlbumListing ListAlbumImages(const HttpTransport& http, const std::string& albumHost,
                                           int albumNumber, std::stop_token stop = {});

// The status-bar text for a listing, the number of pictures then added and the number left out
// because the group held them already.
[[nodiscard]] std::string AlbumSyncStatusText(const AlbumListing& listing, int albumNumber,
                                              size_t added, size_t alreadyInGroup = 0);

}  // namespace orvanta
