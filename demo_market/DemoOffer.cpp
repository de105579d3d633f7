// Offer pages of the demo marketplace: the GBK offer form with its editor frame, the offer
// submission that answers the success text, and the paginated offer-management list whose
// rows have the shape the offer collection reads.
#include <httplib.h>

#include <algorithm>
#include <ctime>

#include "demo_market/DemoState.h"
#include "demo_market/DemoText.h"
#include "market/FormEncoding.h"
#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta::demo {

namespace {

// With 45 seeded offers the list has three pages of 20, 20 and 5 rows, so paging can be tried at
// once.
constexpr int kRowsPerPage = 20;
constexpr int kSeededOffers = 45;
// Oldest offers leave the list past this many, bounding a long demo session.
constexpr size_t kMaxOffers = 5000;
constexpr const char* kManageQuery = "show_type=valid&tracelog=work_1_m_orderManage";

// Gives a local calendar date such as "2024-03-09", ten characters plus the terminator.
// localtime_r writes to the caller's own struct, which matters because handlers run on several
// threads.
std::string DateDaysAgo(int days) {
  std::time_t when = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return buffer;
}

std::string SessionAccount(State& state, const Call& call) {
  MutexLock lock(state.mu);
  const Session* session = state.FindSession(call);
  return session ? session->account : std::string();
}

std::string LoginHint(State& state, const Call& call) {
  return "<p class=\"err\">您还没有登录或登录已超时，请先<a href=\"" +
         HtmlEscape(state.Url(call, Site::Login, "/member/signin.htm")) + "\">登录</a>。</p>";
}

void OfferForm(State& state, const Call& call, httplib::Response& res) {
  std::string account;
  std::string csrf;
  {
    MutexLock lock(state.mu);
    if (const Session* session = state.FindSession(call)) {
      account = session->account;
      csrf = session->csrf;
    }
  }
  std::string picture = state.Url(call, Site::Album, "/img/ibank/demo/cover.jpg");
  std::string body;
  if (account.empty()) body += LoginHint(state, call);
  body += R"(<h2>发布供应信息</h2>
<form id="J_PostForm" name="postForm" method="post" action="/offer/post/fill_product_info.htm">
<input type="hidden" name="_csrf_token" value=")" +
          csrf + R"(">
<input type="hidden" name="_widget_data_post_" value="true">
<input type="hidden" name="operator" value="new">
<table>
<tr><th>类目</th><td><select name="categoryId">
<option value="1031910" selected>化工 &gt; 胶粘剂</option>
<option value="1032416">化工 &gt; 涂料</option>
<option value="1033188">五金 &gt; 紧固件</option>
</select></td></tr>
<tr><th>产品标题</th><td><input type="text" id="subject" name="subject" maxlength="60" size="60" value=""></td></tr>
<tr><th>关键词</th><td><input type="text" id="keywords" name="keywords" size="40" value=""></td></tr>
<tr><th>单价</th><td><input type="text" id="price" name="price" size="8" value="10.00"> 元 / <select name="unit">
<option value="件" selected>件</option><option value="个">个</option><option value="千克">千克</option><option value="吨">吨</option>
</select></td></tr>
<tr><th>可售数量</th><td><input type="text" id="amountOnSale" name="amountOnSale" size="8" value="1000"></td></tr>
<tr><th>详细说明</th><td><iframe id="offer-content_ifr" src="/offer/post/editor_content.htm" width="600" height="220" frameborder="1"></iframe>
<input type="hidden" id="details" name="details" value=""></td></tr>
<tr><th>产品图片</th><td>
<input type="text" name="pictureUrl" size="60" value=")" +
          HtmlEscape(picture) + R"("><br>
<input type="text" name="pictureUrl" size="60" value=""><br>
<input type="text" name="pictureUrl" size="60" value=""></td></tr>
<tr><th>信息有效期</th><td><select name="periodOfValidity">
<option value="90" selected>90天</option><option value="180">180天</option>
</select></td></tr>
</table>
<input type="hidden" name="sourceType" value="offer-post">
<p id="J_Tip" class="err"></p>
<p><a href="javascript:void(0);" id="J_PublishLink" onclick="return postOffer();">同意协议条款，我要发布</a></p>
</form>
<script>
function postOffer() {
  var form = document.getElementById("J_PostForm");
  var editor = document.getElementById("offer-content_ifr");
  var doc = editor && editor.contentWindow ? editor.contentWindow.document : null;
  form.elements["details"].value = doc && doc.body ? doc.body.innerHTML : "";
  if (!form.elements["subject"].value) {
    document.getElementById("J_Tip").innerHTML = "请填写产品标题";
    return false;
  }
  form.submit();
  return false;
}
</script>)";
  SendHtml(res, PageFrame("发布供应信息 - 阿里巴巴", body, true), true);
}

// The same page for every visitor, hence the unnamed parameters. Its placeholder paragraph is sent
// as the description when left untouched, and that is enough for SubmitOffer's check for an empty
// one.
void EditorContent(State&, const Call&, httplib::Response& res) {
  SendHtml(res,
           "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><style>body{font-size:14px;"
           "margin:8px;min-height:180px}</style></head>\n<body id=\"tinymce\" "
           "class=\"mceContentBody\" contenteditable=\"true\"><p>请在这里输入产品详细说明</p>"
           "</body></html>\n",
           true);
}

// The marketplace's slider check, as its risk control shows it in place of an answer.
constexpr char kSliderPage[] =
    "<div class=\"nc-container\"><p>亲，请拖动下方滑块完成验证</p>"
    "<div id=\"nc_1_wrapper\"><span id=\"nc_1_n1z\" class=\"btn_slide\">&gt;&gt;</span>"
    "</div></div>";

void SubmitOffer(State& state, const Call& call, httplib::Response& res) {
  auto form = SplitFormBody(call.req.body);
  std::string subject = GbkToUtf8(TrimBlanks(FormValue(form, "subject")));
  std::string details = GbkToUtf8(FormValue(form, "details"));
  std::vector<std::string> pictures;
  for (const std::string& url : FormValues(form, "pictureUrl")) {
    if (!TrimBlanks(url).empty()) pictures.push_back(GbkToUtf8(url));
  }

  MutexLock lock(state.mu);
  const Session* session = state.FindSession(call);
  // Risk control answers before the session is looked at.
  const bool verify = state.verifications > 0 && state.verifyAfter == 0;
  if (verify || !session) {
    // The marketplace's own ways of not taking an offer at all: the sign-in page for a dead
    // session, the slider check for a risk decision. Recorded so tests see what reached it.
    if (verify) --state.verifications;
    state.Record(state.recOffers, "{\"id\":0,\"accepted\":false,\"reason\":" +
                                      JsonQuote(verify ? "verification" : "no session") +
                                      ",\"account\":" +
                                      JsonQuote(session ? session->account : "") +
                                      ",\"subject\":" + JsonQuote(subject) + "}");
    if (verify) {
      SendHtml(res, PageFrame("安全验证", kSliderPage, true), true);
    } else {
      res.status = 302;
      res.set_header("Location", state.Url(call, Site::Login, "/member/signin.htm"));
    }
    return;
  }
  const std::string account = session->account;
  std::string reason;
  if (subject.empty()) {
    reason = "标题信息内容不能为空";
  } else if (TrimBlanks(details).empty()) {
    reason = "产品描述不能为空";
  } else if (pictures.empty()) {
    reason = "至少应该选择一张产品图片";
  }
  bool accepted = reason.empty();
  long id = accepted ? state.nextOfferId++ : 0;

  std::string json = "{\"id\":" + std::to_string(id) +
                     ",\"accepted\":" + (accepted ? "true" : "false") +
                     ",\"reason\":" + JsonQuote(reason) +
                     ",\"account\":" + JsonQuote(account) +
                     ",\"subject\":" + JsonQuote(subject) + ",\"details\":" + JsonQuote(details) +
                     ",\"pictureUrl\":[";
  for (size_t i = 0; i < pictures.size(); ++i) {
    json += (i ? "," : "") + JsonQuote(pictures[i]);
  }
  json += "],\"fields\":{";
  std::map<std::string, std::string> fields;
  for (const auto& [name, value] : form) {
    if (!name.empty() && name != "pictureUrl") fields[GbkToUtf8(name)] = GbkToUtf8(value);
  }
  bool first = true;
  for (const auto& [name, value] : fields) {
    json += (first ? "" : ",") + JsonQuote(name) + ":" + JsonQuote(value);
    first = false;
  }
  json += "}}";
  state.Record(state.recOffers, json);

  std::string body;
  if (accepted) {
    if (state.verifyAfter > 0) --state.verifyAfter;
    if (state.endLoginsAfter > 0 && --state.endLoginsAfter == 0) state.sessions.clear();
    // Like the marketplace's own page, it links to the seller's previous offer above the news:
    // not every offer link on a success page is the new offer's.
    if (!state.offers.empty()) {
      const OfferEntry& previous = state.offers.front();
      body += "<p class=\"note\">上一条发布的信息：<a href=\"" +
              HtmlEscape(state.Url(call, Site::Offer,
                                   "/offer/detail.htm?offerId=" + std::to_string(previous.id))) +
              "\">" + HtmlEscape(previous.subject) + "</a></p>\n";
    }
    if (state.offers.size() >= kMaxOffers) state.offers.pop_back();
    state.offers.insert(state.offers.begin(),
                        OfferEntry{id, subject, DateDaysAgo(0), account});
    body +=
        "<h2 class=\"ok\">" + HtmlEscape(state.successText) + "</h2>\n<p>信息编号：" +
        std::to_string(id) + "，审核通过后即可在网站上展示。</p>\n<p><a href=\"" +
        HtmlEscape(state.Url(call, Site::Offer, "/offer/post/fill_product_info.htm")) +
        "\">继续发布</a>　<a href=\"" +
        HtmlEscape(state.Url(call, Site::Offer, std::string("/offer/manage.htm?") + kManageQuery)) +
        "\">管理供应信息</a></p>";
  } else {
    body = "<h2 class=\"err\">信息发布失败</h2>\n<p class=\"err\">原因：" + HtmlEscape(reason) +
           "</p>";
  }
  SendHtml(res, PageFrame(accepted ? "发布结果" : "发布失败", body, true), true);
}

void ManagePage(State& state, const Call& call, httplib::Response& res) {
  if (SessionAccount(state, call).empty()) {
    SendHtml(res, PageFrame("管理供应信息", LoginHint(state, call), true), true);
    return;
  }
  int page = std::max(1, ToIntOrZero(call.Param("page")));
  std::vector<OfferEntry> slice;
  size_t total = 0;
  {
    MutexLock lock(state.mu);
    if (page == state.listInterruptionPage) {
      SendHtml(res, PageFrame("阿里巴巴", state.listInterruption, true), true);
      return;
    }
    total = state.offers.size();
    size_t from = static_cast<size_t>(page - 1) * kRowsPerPage;
    for (size_t i = from; i < total && i < from + kRowsPerPage; ++i) {
      slice.push_back(state.offers[i]);
    }
  }
  size_t pages = std::max<size_t>(1, (total + kRowsPerPage - 1) / kRowsPerPage);
  std::string body =
      "<h2>管理供应信息</h2>\n<form id=\"J_ManageForm\" method=\"post\">\n<table>\n"
      "<tr class=\"head\"><th>选择</th><th>标题</th><th>更新日期</th><th>操作</th></tr>\n";
  for (const OfferEntry& offer : slice) {
    std::string id = std::to_string(offer.id);
    std::string detail = state.Url(call, Site::Offer, "/offer/detail.htm?offerId=" + id);
    body +=
        "<tr onmouseover=\"this.className='on';\" onmouseout=\"this.className='';\" "
        "align=\"center\">\n<td><input type=\"checkbox\" name=\"itemid[]\" value=\"" +
        id + "\" /></td>\n<td align=\"left\"><a href=\"" + HtmlEscape(detail) +
        "\" target=\"_blank\" class=\"t\">" + HtmlEscape(offer.subject) +
        "</a></td>\n<td title=\"更新时间 " + offer.date + "\">" + offer.date +
        "</td>\n<td><a href=\"" + HtmlEscape(detail) + "\">查看</a></td>\n</tr>\n";
  }
  body += "</table>\n</form>\n<div class=\"page\">共 " + std::to_string(total) + " 条 第 " +
          std::to_string(page) + "/" + std::to_string(pages) + " 页";
  std::string base = std::string("/offer/manage.htm?") + kManageQuery + "&page=";
  if (page > 1) body += " <a href=\"" + base + std::to_string(page - 1) + "\">上一页</a>";
  if (static_cast<size_t>(page) < pages) {
    body += " <a href=\"" + base + std::to_string(page + 1) + "\">下一页</a>";
  }
  body += "</div>";
  SendHtml(res, PageFrame("管理供应信息 - 阿里巴巴", body, true), true);
}

void OfferDetail(State& state, const Call& call, httplib::Response& res) {
  long id = ToIntOrZero(call.Param("offerId"));
  std::string body = "<p class=\"err\">该信息不存在或已删除。</p>";
  {
    MutexLock lock(state.mu);
    for (const OfferEntry& offer : state.offers) {
      if (offer.id == id) {
        body = "<h2>" + HtmlEscape(offer.subject) + "</h2>\n<p>信息编号：" + std::to_string(id) +
               "　更新日期：" + offer.date + "</p>";
        break;
      }
    }
  }
  SendHtml(res, PageFrame("供应信息", body, true), true);
}

}  // namespace

// The word lists have 5, 9 and 4 entries, which share no common factor, so a title would repeat
// only after 180 offers and the 45 seeded ones all differ.
void SeedOffers(State& state) {
  static const char* kAdjectives[] = {"优质", "高强度", "耐高温", "环保型", "工业级"};
  static const char* kProducts[] = {"环氧树脂胶", "聚氨酯密封胶", "丙烯酸涂料",
                                    "不锈钢螺栓", "硅酮结构胶",   "防水涂料",
                                    "热熔胶棒",   "六角螺母",     "厌氧胶"};
  static const char* kTails[] = {"厂家直销", "现货批发", "量大从优", "支持定制"};
  // Seeding uses 580000001 to 580000045, so the first accepted submission gets 580000046.
  state.nextOfferId = 580000001;
  for (int i = 0; i < kSeededOffers; ++i) {
    std::string subject = std::string(kAdjectives[i % 5]) + kProducts[i % 9] + " " + kTails[i % 4];
    // Three offers share each date: indexes 44, 43 and 42 are one day old, 41 is two days old, and
    // index 0 is 1 + 44 / 3 = 15 days old.
    int age = 1 + (kSeededOffers - 1 - i) / 3;  // a higher id is a newer offer
    state.offers.push_back(OfferEntry{state.nextOfferId++, subject, DateDaysAgo(age), "demo"});
  }
  // SubmitOffer and ManagePage rely on this order: one inserts at the front and drops from the
  // back, the other shows rows as stored.
  std::reverse(state.offers.begin(), state.offers.end());  // newest first
}

// GET and POST share the form's path and are told apart by method. None of these paths ends in
// '*', so each must match exactly.
void AddOfferRoutes(std::vector<Route>& routes) {
  routes.push_back({Site::Offer, "GET", "/offer/post/fill_product_info.htm", OfferForm});
  routes.push_back({Site::Offer, "POST", "/offer/post/fill_product_info.htm", SubmitOffer});
  routes.push_back({Site::Offer, "GET", "/offer/post/editor_content.htm", EditorContent});
  routes.push_back({Site::Offer, "GET", "/offer/manage.htm", ManagePage});
  routes.push_back({Site::Offer, "GET", "/offer/detail.htm", OfferDetail});
}

}  // namespace orvanta::demo
