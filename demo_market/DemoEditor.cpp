// The demo's online HTML editor: the page "打开网页编辑器" opens in the seller's browser when the
// program runs as the demo, so the demo never sends anyone to the real web. A plain editable
// area with its HTML source beside it, to write a description and copy it into the program.
#include <httplib.h>

#include "demo_market/DemoState.h"
#include "demo_market/DemoText.h"

namespace orvanta::demo {

namespace {

void EditorPage(State&, const Call&, httplib::Response& res) {
  const std::string body =
      "<h2>在线网页编辑器（演示）</h2>\n"
      "<p class=\"note\">在左边编辑内容，右边是它的 HTML 代码，复制后粘贴到程序的内容编辑框。</p>\n"
      "<p><button type=\"button\" onclick=\"document.execCommand('bold')\">加粗</button> "
      "<button type=\"button\" onclick=\"document.execCommand('italic')\">倾斜</button> "
      "<button type=\"button\" onclick=\"document.execCommand('insertUnorderedList')\">列表"
      "</button></p>\n"
      "<div style=\"display:flex;gap:12px\">\n"
      "<div id=\"editor\" contenteditable=\"true\" style=\"flex:1;min-height:240px;"
      "border:1px solid #ccc;padding:8px\"><p>在这里输入产品描述……</p></div>\n"
      "<textarea id=\"source\" readonly style=\"flex:1;min-height:240px\"></textarea>\n"
      "</div>\n"
      "<script>\nvar editor = document.getElementById(\"editor\");\n"
      "var source = document.getElementById(\"source\");\n"
      "function show() { source.value = editor.innerHTML; }\n"
      "editor.addEventListener(\"input\", show);\nshow();\n</script>";
  SendHtml(res, PageFrame("在线网页编辑器 - 演示", body, false), false);
}

}  // namespace

void AddEditorRoutes(std::vector<Route>& routes) {
  routes.push_back({Site::Demo, "GET", kEditorPath, EditorPage});
}

}  // namespace orvanta::demo
