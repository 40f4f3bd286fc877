// Small helpers of the channel tests: GBK texts, answer fields, the stand-in's
// files, and a plain HTTP GET on the loopback.
#pragma once
#include <string>

#include "channel/standin_engine.h"

namespace testing_support {

// "<data>" content, or an element inside it.
std::string DataOf(const std::string& answer);
std::string FieldOf(const std::string& answer, const std::string& tag);
// A key of section ORMVEX in the installation's config\cache.ini ("\x01" when missing).
std::string CacheValue(const StandinEngine& engine, const char* key);
// A key of the stand-in's settings, section "standin".
std::string SettingValue(const StandinEngine& engine, const char* key);
// The body of GET / from 127.0.0.1:port; empty when nothing answers.
std::string HttpGet(int port);

// An engine completes an answer it writes in place within this many ms of the file's
// appearance; a round in which the stand-in took longer (a busy machine) says nothing
// about the client.
constexpr long kEngineCompletesWithinMs = 100;
// How long the stand-in's answer number `count` (from 1) written in place stood
// incomplete, in ms, as it recorded in its folder's config\standin_inplace_ms.txt;
// waited for up to 5 s, -1 when it was not recorded by then.
long InPlaceTime(const std::string& engineFolder, std::size_t count);

}  // namespace testing_support
