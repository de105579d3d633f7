#include "notify/NotifySettings.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(NotifySettings, RoundTripsAndReadsDamagedTextLeniently) {
  NotifySettings s;
  s.coolDownMinutes = 90;
  s.desktop = false;
  s.dingWebhook = "https://oapi.dingtalk.com/robot/send?access_token=t";
  s.dingSecret = "SEC\"\\\n密钥";
  s.mail = {"smtp.example.com", 587, true, "u", "p w", "a@example.com", "b@example.com"};
  EXPECT_EQ(NotifySettingsFromJson(NotifySettingsToJson(s)), s);

  const NotifySettings defaults;
  for (const char* damaged : {"", "not json", "[1,2]", "{\"coolDownMinutes\":\"90\"}"}) {
    EXPECT_EQ(NotifySettingsFromJson(damaged), defaults) << damaged;
  }
  EXPECT_EQ(NotifySettingsFromJson(R"({"coolDownMinutes":100000,"smtpPort":0})").coolDownMinutes,
            360);
  EXPECT_EQ(NotifySettingsFromJson(R"({"smtpPort":70000})").mail.port, 465);
}

}  // namespace
}  // namespace orvanta
