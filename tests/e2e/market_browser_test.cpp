// The browser operations on local pages in a real Qt WebEngine: lookups, frames of another site,
// page script, bounded waits, the offer editor, pictures a page shows, and hostile or broken
// pages.
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "e2e/market_support.h"
#include "market/MarketState.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/BrowserProfile.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Await;

namespace {

// The order of the inputs is what the lookup test counts on. Of the text, password and file kinds
// there are four: "first" (1), the empty "subject" (2), the password field titled "pw" (3) and
// "second" (4). The checkbox and the hidden input share the name "subject" to show that the type
// filter applies before the name does. The script cancels each click's navigation, so the page
// stays loaded and its counters can be read afterwards.
const char* kForm = R"HTML(<html><body>
<form>
<input type="checkbox" name="subject" value="c">
<input type="text" id="first" name="a" value="">
<input type="hidden" name="subject" value="h">
<input type="text" name="subject" value="">
<input type="password" title="pw" value="">
<input type="text" name="subject" value="second">
</form>
<a href="/x" id="l1" class="plain">first link</a>
<a href="/y" target="_blank" class="btn">同意协议条款，我要发布</a>
<script>window.clicked = 0; document.querySelectorAll('a').forEach(function (a) {
  a.addEventListener('click', function (e) { e.preventDefault(); window.clicked++;
    window.lastTarget = a.target; window.lastText = a.innerText; }); });</script>
</body></html>)HTML";

}  // namespace

// Runs its slots against one browser, profile and page server that last for the whole class, so
// cookies and pages set by one slot are still there for the next. A slot that leaves a load
// hanging has to stop it before it returns. The operations answer through callbacks; the helpers
// below turn these into return values by waiting with Await.
class MarketBrowserTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  MarketState market_;
  std::unique_ptr<BrowserProfile> profile_;
  // Declared after the profile it is built on, so even without cleanupTestCase it would be
  // destroyed first.
  std::unique_ptr<Browser> browser_;
  orvanta::testing::PageServer server_;

  // Navigates and waits up to 15 seconds for loadFinished. The spy exists before the navigation
  // starts, so a quick load cannot finish unnoticed. The signal's success flag is not looked at,
  // and a failed QVERIFY leaves only this helper, not the slot that called it. Unsuitable for
  // pages that stall by design; those slots call NavigateBrowser themselves.
  void Load(const QString& url) {
    QSignalSpy spy(browser_.get(), &QWebEngineView::loadFinished);
    NavigateBrowser(*browser_, url);
    QVERIFY(spy.wait(15000));
  }
  // Gives an invalid QVariant when no answer came, so a caller can compare the result without
  // unwrapping an optional.
  QVariant Eval(const DocumentHandle& doc, const QString& expr) {
    auto v = Await<QVariant>([&](auto done) { EvalPageScript(doc, expr, done); });
    return v.value_or(QVariant());
  }
  // Packs the two callback arguments into one pair, because Await collects a single value. Without
  // an answer the count is 0, which differs from both a real ordinal (from 1) and the -1 of a
  // lookup that found nothing, so silence never passes for a result.
  std::pair<ElementHandle, int> Find(const QString& filter, const QString& id, int skip) {
    auto r = Await<std::pair<ElementHandle, int>>([&](auto done) {
      FindInput(BrowserDocument(*browser_), filter, id, skip,
                [done](const ElementHandle& e, int n) {
                  done({e, n});
                });
    });
    return r.value_or(std::pair<ElementHandle, int>{});
  }
  QString Prop(const ElementHandle& el, const char* name) {
    return Await<QVariant>([&](auto done) { ElementProperty(el, QString::fromUtf8(name), done); })
        .value_or(QVariant())
        .toString();
  }

 private slots:
  // The folder has to exist before the profile, which gets its path, and the profile before the
  // browser built on it.
  void initTestCase() {
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    profile_ = std::make_unique<BrowserProfile>(market_, QString::fromStdString(dir_->Path()));
    browser_ = std::make_unique<Browser>(*profile_, QStringLiteral("互联网浏览器2"));
    browser_->resize(800, 600);
    browser_->show();
  }
  // Takes the browser down before its profile, and both while server_ still runs: as the last
  // member, server_ would otherwise be destroyed first.
  void cleanupTestCase() {
    browser_.reset();
    profile_.reset();
  }

  // Each row gives the filter, the identifier and the number of matches to skip, then the value of
  // the input expected and its place among the inputs the filter lets through. For "subject" with
  // skip 1, the empty field at place 2 is passed over and "second" at place 4 is returned.
  void findInputFollowsTheLookupRules() {
    server_.SetPage("/form", kForm);
    Load(server_.Url("/form"));
    struct Case {
      const char* filter;
      const char* id;
      int skip;
      // A null pointer means that no element may be found; an empty string means an element whose
      // value is empty.
      const char* expectValue;
      int counted;
    } cases[] = {
        {"text|password|file", "subject", 0, "", 2},        // checkbox and hidden ignored
        {"text|password|file", "subject", 1, "second", 4},  // skip one name match
        {"text|password|file", "2", 0, "", 2},              // ordinal
        {"text|password|file", "pw", 0, "", 3},             // by title
        {"text|password|file", "first", 0, "", 1},          // by id
        {"checkbox", "subject", 0, "c", 1},
        {"text|password|file", "nothing", 0, nullptr, -1},
        {"", "subject", 0, nullptr, -1},
    };
    for (const Case& c : cases) {
      auto [el, counted] = Find(QString::fromUtf8(c.filter), QString::fromUtf8(c.id), c.skip);
      QCOMPARE(counted, c.counted);
      QCOMPARE(el.Empty(), c.expectValue == nullptr);
      if (c.expectValue) QCOMPARE(Prop(el, "value"), QString::fromUtf8(c.expectValue));
    }
    // This call takes no filter, yet it must pass over the checkbox and the hidden input of the
    // same name, as the two checks after it show.
    auto set = Await<bool>([&](auto done) {
      SetInputValue(BrowserDocument(*browser_), QStringLiteral("subject"), QStringLiteral("标题"),
                    0, done);
    });
    QVERIFY(set.value_or(false));
    DocumentHandle doc = BrowserDocument(*browser_);
    // getElementsByName counts all four inputs named "subject": 0 is the checkbox, 1 the hidden
    // one, 2 the first text field. So index 2 has to hold the new title while index 0 keeps its
    // "c".
    QCOMPARE(Eval(doc, "document.getElementsByName('subject')[2].value").toString(),
             QStringLiteral("标题"));
    QCOMPARE(Eval(doc, "document.getElementsByName('subject')[0].value").toString(),
             QStringLiteral("c"));
  }

  void linksByTextAndClearTarget() {
    server_.SetPage("/form", kForm);
    Load(server_.Url("/form"));
    DocumentHandle doc = BrowserDocument(*browser_);
    // The fourth argument asks for the link's target to be cleared before the click. The page
    // records a.target at the moment of the click, so an empty lastTarget proves that "_blank" was
    // gone in time and not just afterwards.
    auto clicked = Await<bool>([&](auto done) {
      ClickLink(doc, QStringLiteral("同意协议条款，我要发布"), 0, true, done);
    });
    QVERIFY(clicked.value_or(false));
    QTRY_COMPARE(Eval(doc, "window.clicked").toInt(), 1);
    QCOMPARE(Eval(doc, "window.lastTarget").toString(), QString());
    // The same lookup also takes a class name, or a number counted from 1: "2" is the second link
    // of the page, whose class is "btn".
    auto byClass =
        Await<ElementHandle>([&](auto done) { FindLink(doc, QStringLiteral("plain"), 0, done); });
    QCOMPARE(Prop(*byClass, "id"), QStringLiteral("l1"));
    auto second = Await<ElementHandle>([&](auto done) { FindLink(doc, "2", 0, done); });
    QCOMPARE(Prop(*second, "className"), QStringLiteral("btn"));
    auto none = Await<bool>([&](auto done) { ClickLink(doc, "missing", 0, false, done); });
    // Compared with an optional holding false, so that a callback that never ran (an empty
    // optional) fails the test instead of counting as "not found".
    QCOMPARE(none, std::optional<bool>(false));
  }

  void framesOfAnotherSite() {
    server_.SetPage("/inner", R"HTML(<html><body><input type="text" id="TPL_username_1" value="">
<button id="go" onclick="window.top.postMessage('clicked:' +
  document.getElementById('TPL_username_1').value, '*')">go</button></body></html>)HTML");
    server_.SetPage("/outer", "<html><body><p>top</p><iframe src=\"" +
                                  server_.Url("/inner", "localhost").toStdString() +
                                  "\"></iframe><script>window.got='';window.addEventListener("
                                  "'message',function(e){if(typeof e.data==='string')"
                                  "window.got=e.data;});</script></body></html>");
    Load(server_.Url("/outer"));
    DocumentHandle top = BrowserDocument(*browser_);
    auto frameEl = Await<ElementHandle>([&](auto done) { ElementByTag(top, "iframe", 0, done); });
    QVERIFY(frameEl && !frameEl->Empty());
    DocumentHandle frame;
    // One attempt at getting the frame's document, repeated by QTRY until it succeeds. A refusal
    // is turned into an empty handle, and `frame` keeps the last answer for the steps that follow.
    auto findFrame = [&] {
      auto r = Await<DocumentHandle>([&](auto done) {
        IframeDocument(*frameEl, [done](bool ok, const DocumentHandle& d) {
          done(ok ? d : DocumentHandle{});
        });
      });
      if (r) frame = *r;
      return !frame.Empty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(findFrame(), 10000);
    // The frame's own script answers only once it has loaded: retry the first lookup.
    ElementHandle user;
    auto findUser = [&] {
      auto r = Await<ElementHandle>([&](auto done) { ElementById(frame, "TPL_username_1", done); });
      if (r) user = *r;
      return !user.Empty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(findUser(), 15000);
    QVERIFY(Await<bool>([&](auto done) { SetElementValue(user, "张三", done); }).value_or(false));
    auto button = Await<ElementHandle>([&](auto done) { ElementById(frame, "go", done); });
    QVERIFY(Await<bool>([&](auto done) { ClickElement(*button, done); }).value_or(false));
    // postMessage delivers later, not inside the click, hence the retry.
    QTRY_COMPARE(Eval(top, "window.got").toString(), QStringLiteral("clicked:张三"));
    // Evaluated through the frame's own handle; the check after it shows that script of the top
    // page is refused the same document.
    QCOMPARE(Eval(frame, "document.getElementById('TPL_username_1').value").toString(),
             QStringLiteral("张三"));
    // The top page cannot read the cross-site frame itself.
    QCOMPARE(Eval(top,
                  "(function(){try{return frames[0].document.body.innerHTML}catch(e){return "
                  "'blocked'}})()")
                 .toString(),
             QStringLiteral("blocked"));
  }

  // A picture is read as the page shows it: its own site's pictures (also one still loading), a
  // canvas; nothing for another site's picture (the browser keeps it from being read), a broken
  // one, or an element that is none.
  void picturesOfTheirOwnSiteOnly() {
    // A plain fill makes the pixel check exact: #c00 is short for #cc0000, that is qRgb(0xcc, 0,
    // 0).
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
        "<rect width=\"40\" height=\"20\" fill=\"#c00\"/></svg>";
    server_.SetPage("/dot.svg", svg, "image/svg+xml");
    server_.SetPage(
        "/pictures",
        "<html><body><img id=\"own\" src=\"/dot.svg\">"
        "<img id=\"other\" src=\"" +
            server_.Url("/dot.svg", "localhost").toStdString() +
            "\"><img id=\"broken\" src=\"/missing.svg\"><img id=\"late\">"
            "<canvas id=\"drawn\" width=\"8\" height=\"6\"></canvas><p id=\"text\">x</p>"
            "<script>var c=document.getElementById('drawn').getContext('2d');"
            "c.fillStyle='#00c';c.fillRect(0,0,8,6);"
            "</script></body></html>");
    // The picture "late" has no src yet, so the page's load does not wait for it.
    Load(server_.Url("/pictures"));
    DocumentHandle page = BrowserDocument(*browser_);
    // Another site's picture has arrived ("localhost" may take a moment to resolve).
    QTRY_VERIFY_WITH_TIMEOUT(
        Eval(page, "document.getElementById('other').naturalWidth > 0").toBool(), 10000);
    // A picture that is asked for before it has arrived.
    (void)Eval(page, "setTimeout(function(){document.getElementById('late').src='/dot.svg';},300)");
    // The order matters for the first row only: "late" has to be asked for within the 300 ms
    // before its src is set, and the rows before it would use up that time.
    const struct {
      const char* id;
      QSize size;  // empty: no picture
      QRgb colour;
    } cases[] = {
        {"late", {40, 20}, qRgb(0xcc, 0, 0)},  // first: still without a picture
        {"own", {40, 20}, qRgb(0xcc, 0, 0)},
        {"drawn", {8, 6}, qRgb(0, 0, 0xcc)},
        {"other", {}, 0},
        {"broken", {}, 0},
        {"text", {}, 0},
        {"nothing such", {}, 0},
    };
    for (const auto& c : cases) {
      auto element = Await<ElementHandle>([&](auto done) { ElementById(page, c.id, done); });
      // Checks only that the lookup answered. For "nothing such" the answer is a handle without an
      // element, and ElementPicture must still answer that one with a null image.
      QVERIFY2(element, c.id);
      auto picture = Await<QImage>([&](auto done) { ElementPicture(*element, done); });
      QVERIFY2(picture, c.id);
      QVERIFY2(c.size.isEmpty() ? picture->isNull() : picture->size() == c.size, c.id);
      // The point (2, 2) lies inside both the 40x20 picture and the 8x6 canvas.
      if (!c.size.isEmpty()) QVERIFY2(picture->pixel(2, 2) == c.colour, c.id);
    }
  }

  void evalReturnsValuesAndWaitIsBounded() {
    server_.SetPage("/plain",
                    "<html><body><script>function Check_Pic(){return 'ok'+1;}"
                    "</script></body></html>");
    Load(server_.Url("/plain"));
    DocumentHandle doc = BrowserDocument(*browser_);
    QCOMPARE(Eval(doc, "Check_Pic()").toString(), QStringLiteral("ok1"));
    QCOMPARE(Eval(doc, "6*7").toInt(), 42);
    // A call that throws in the page comes back as an invalid value, not as text describing the
    // error.
    QVERIFY(!Eval(doc, "undefinedFunction()").isValid());

    // Load would sit out its 15 seconds here, as this page does not finish. The clock starts once
    // the browser reports that it is loading, so it measures the wait alone.
    NavigateBrowser(*browser_, server_.Url("/stall"));
    QTRY_VERIFY(browser_->Loading());
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    // The callback has to come although the page never completes, between 2.5 and 8 seconds later.
    // It must not run inside the call either, so callers can rely on their own code after the call
    // running first.
    WaitPageComplete(*browser_, [&] { done = true; });
    QVERIFY(!done);  // never inside the call
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY2(clock.elapsed() >= 2500 && clock.elapsed() < 8000,
             qPrintable(QString::number(clock.elapsed())));
    // Ends the hanging load so that it cannot disturb the next slot's navigation.
    browser_->stop();
  }

  // The text holds what could break out of a script that carries it: both kinds of quotes, a
  // backslash, a line break, a closing script tag and a quote followed by a statement. If either
  // payload ran, the top window's `ran` would become 1 or 2.
  void editorTextArrivesAsWrittenAndRunsNothing() {
    server_.SetPage(
        "/editor",
        R"HTML(<html><body><iframe id="offer-content_ifr" srcdoc="<body></body>"></iframe>
<script>window.ran = 0;</script></body></html>)HTML");
    Load(server_.Url("/editor"));
    DocumentHandle doc = BrowserDocument(*browser_);
    // The editor frame loads on its own; text written before its document is complete could be
    // replaced by the load. A srcdoc frame shares its parent's origin, which is why the page may
    // read contentDocument.
    QTRY_COMPARE(
        Eval(doc, "document.getElementById('offer-content_ifr').contentDocument.readyState")
            .toString(),
        QStringLiteral("complete"));
    const QString text = QStringLiteral(
        "说明 \"quoted\" 'single' back\\slash\nline</script><script>window.top.ran=1</script>"
        "\");window.top.ran=2;(\"");
    QVERIFY(
        Await<bool>([&](auto done) { SetOfferEditorHtml(*browser_, text, done); }).value_or(false));
    QString html = Eval(doc,
                        "document.getElementById('offer-content_ifr').contentDocument.body"
                        ".innerHTML")
                       .toString();
    // The text is checked in two pieces, before and after the script tags, because an HTML parser
    // drops the stray closing tag and the whole would not come back letter for letter.
    QVERIFY2(html.contains(QStringLiteral("\"quoted\" 'single' back\\slash\nline")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("\");window.top.ran=2;(\"")));
    QTest::qWait(200);  // checks that nothing runs meanwhile: no script of the text may execute
    QCOMPARE(Eval(doc, "window.ran").toInt(), 0);
  }

  // One cookie has a lifetime and one lasts for the session; both must be read, and both must be
  // gone after expiring.
  void browserCookiesAreReadAndExpired() {
    server_.SetPage("/cookie",
                    "<html><body><script>document.cookie='keep=1; max-age=3600; "
                    "path=/';document.cookie='gone=2; path=/';</script></body></html>");
    Load(server_.Url("/cookie"));
    // Retried because the engine passes a cookie set by page script on to the profile a little
    // later.
    QTRY_COMPARE(profile_->ReadBrowserCookies("127.0.0.1"), std::string("keep=1; gone=2"));
    QCOMPARE(profile_->ReadBrowserCookies("localhost"), std::string());
    profile_->ExpireBrowserCookies("127.0.0.1");
    // Not retried: the profile's own view must be empty as soon as ExpireBrowserCookies returns.
    // The page load that follows asks the engine itself through document.cookie.
    QCOMPARE(profile_->ReadBrowserCookies("127.0.0.1"), std::string());
    Load(server_.Url("/form"));
    QCOMPARE(Eval(BrowserDocument(*browser_), "document.cookie").toString(), QString());
  }

  void brokenAndHostilePagesFindNothing() {
    // A page that throws in its scripts and tries to reach or forge the automation.
    server_.SetPage("/hostile", R"HTML(<html><body><p id="p">x</p><script>
window.seen = typeof __orvanta + ',' + typeof ORVANTA + ',' + typeof qt;
HTMLFormElement.prototype.submit.call(document.createElement('form'));
window.postMessage({orvantaCommand: 'guess', id: '1', op: 'probe', args: []}, '*');
throw new Error('broken page');
</script><script>undefined_call();</script></body></html>)HTML");
    Load(server_.Url("/hostile"));
    DocumentHandle doc = BrowserDocument(*browser_);
    // typeof gives "undefined" for a name that does not exist instead of throwing, so this shows
    // that page script sees none of the three.
    QCOMPARE(Eval(doc, "window.seen").toString(), QStringLiteral("undefined,undefined,undefined"));
    auto [el, counted] = Find("text|password|file", "subject", 0);
    QVERIFY(el.Empty());
    QCOMPARE(counted, -1);
    auto byId = Await<ElementHandle>([&](auto done) { ElementById(doc, "TPL_username_1", done); });
    QVERIFY(byId && byId->Empty());
    // An operation on an empty handle must answer false; an empty optional would mean that it
    // never called back.
    QCOMPARE(Await<bool>([&](auto done) { SetElementValue(*byId, "x", done); }),
             std::optional(false));
    auto frame = Await<bool>([&](auto done) {
      IframeDocument(*byId, [done](bool ok, const DocumentHandle&) { done(ok); });
    });
    QCOMPARE(frame, std::optional(false));
    // A frame that never loads: operations on it answer empty within the bound.
    server_.SetPage("/stalled-frame", "<html><body><iframe src=\"" +
                                          server_.Url("/stall", "localhost").toStdString() +
                                          "\"></iframe></body></html>");
    // Not Load: the stalled frame keeps the page from finishing. The retry waits only for the
    // iframe element to appear.
    NavigateBrowser(*browser_, server_.Url("/stalled-frame"));
    QTRY_COMPARE_WITH_TIMEOUT(
        Eval(BrowserDocument(*browser_), "document.getElementsByTagName('iframe').length").toInt(),
        1, 10000);
    DocumentHandle top = BrowserDocument(*browser_);
    // A handle made by hand: the top document's, with a path to its first frame, whose script
    // never gets to answer.
    DocumentHandle ghost = top;
    ghost.frames = {0};
    QElapsedTimer clock;
    clock.start();
    auto r = Await<ElementHandle>([&](auto done) { ElementById(ghost, "x", done); });
    QVERIFY(r && r->Empty());
    QVERIFY(clock.elapsed() < 6000);
    // The page has a single frame, so this path leads nowhere and must also end in an empty
    // answer.
    ghost.frames = {7, 3};
    r = Await<ElementHandle>([&](auto done) { ElementById(ghost, "x", done); });
    QVERIFY(r && r->Empty());
    // An empty document.
    r = Await<ElementHandle>([&](auto done) { ElementById(DocumentHandle{}, "x", done); });
    QVERIFY(r && r->Empty());
    browser_->stop();
  }
};

// One side of the restart check, run as a child process: "set" stores a persistent cookie,
// "check" starts a fresh browser on the same folder and looks for it. Exit code 0 on success.
int CookiePhase(int argc, char** argv, const QString& phase, const QString& folder) {
  QApplication app(argc, argv);
  MarketState market;
  // Failure until proven otherwise: only a cookie found within the time limit turns this into 0.
  int result = 1;
  {
    // Both phases get the same folder, which is all that links the two processes.
    BrowserProfile profile(market, folder);
    Browser browser(profile, QStringLiteral("互联网浏览器2"));
    // The two processes each run a server of their own. Cookies belong to a host and not to a
    // port, so the second finds the cookie of the first even on another port.
    orvanta::testing::PageServer server;
    server.SetPage("/set",
                   "<html><body><script>document.cookie='keep=1; max-age=3600; "
                   "path=/';</script></body></html>");
    server.SetPage("/read", "<html><body>read</body></html>");
    const bool set = phase == QLatin1String("set");
    NavigateBrowser(browser, server.Url(set ? "/set" : "/read"));
    const bool found = orvanta::testing::WaitUntil(
        [&] {
          // In both phases the profile has to show the cookie first. That is enough for "set";
          // "check" goes on to ask the loaded page, and an unfinished load or a missing answer
          // just means another try.
          if (profile.ReadBrowserCookies("127.0.0.1").find("keep=1") == std::string::npos)
            return false;
          if (set) return true;
          // The program's own cookie reads see it; the page must send it too.
          if (browser.Loading()) return false;
          auto cookie = Await<QVariant>([&](auto done) {
            EvalPageScript(BrowserDocument(browser), "document.cookie", done);
          });
          return cookie && cookie->toString().contains(QStringLiteral("keep=1"));
        },
        15000);
    result = found ? 0 : 1;
  }
  return result;
}

// Uses two child processes one after the other, because a second browser in this process could see
// cookies that are merely in memory. It needs the path of this very program, which main answers in
// its cookie mode.
class CookieRestartTest : public QObject {
  Q_OBJECT
 public:
  explicit CookieRestartTest(QString self) : self_(std::move(self)) {}

 private slots:
  void persistentCookiesSurviveARestart() {
    // Lives until the slot ends, so the folder outlasts both children.
    orvanta::testing::TempDir dir;
    const QString folder = QString::fromStdString(dir.Path());
    // execute blocks until the child has ended and returns its exit code, or a negative number if
    // it could not start or crashed; comparing with 0 covers all of these. "set" must have ended
    // before "check" opens the folder.
    QCOMPARE(
        QProcess::execute(self_, {QStringLiteral("--cookie-phase"), QStringLiteral("set"), folder}),
        0);
    QCOMPARE(QProcess::execute(self_,
                               {QStringLiteral("--cookie-phase"), QStringLiteral("check"), folder}),
             0);
  }

 private:
  QString self_;
};

int main(int argc, char** argv) {
  // Has to come before the test setup: a child that fell through would run the whole suite and
  // start children of its own.
  if (argc == 4 && QByteArray(argv[1]) == "--cookie-phase") {
    // Passes an argument count of 1 so that QApplication sees the program name only and not the
    // phase arguments.
    return CookiePhase(1, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  // Sends Qt's standard locations to test folders, so that the run stays out of the user's own
  // data; set before anything asks for a path.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  MarketBrowserTest test;
  int failures = QTest::qExec(&test, argc, argv);
  // applicationFilePath needs the application object, so this cannot move above it.
  CookieRestartTest restart(QCoreApplication::applicationFilePath());
  // qExec returns the number of failed tests; the sum is 0 only if both classes passed.
  return failures + QTest::qExec(&restart, argc, argv);
}

#include "market_browser_test.moc"
