// Components, pools and the idle collector, engine start-up, routing and the JSON mapping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "engine/pipeline/engine_test_support.hpp"
#include "server/core/app_components.hpp"
#include "server/core/component_registry.hpp"
#include "server/core/engine_startup.hpp"
#include "server/core/garbage_collector.hpp"
#include "server/core/log.hpp"
#include "veskal/version.hpp"

namespace {

using namespace VexStr;
using namespace std::chrono_literals;
namespace h = VexStr::http;

// Lets a test run an endpoint directly, with no connection behind it; send_processing reports
// false and writes nothing.
struct null_exchange : h::exchange {
  bool send_processing() override { return false; }
};

// Counts the collector's releases, which run on its thread; the test waits on the count.
struct release_counter {
  void add() {
    {
      std::lock_guard lock(mutex);
      ++count;
    }
    changed.notify_all();
  }
  void await_count(int n) {
    std::unique_lock lock(mutex);
    // The predicate is tested before sleeping, so a release that came before this call still
    // counts. There is no time limit: a release that never comes leaves the test hanging.
    changed.wait(lock, [&] { return count >= n; });
  }
  int value() {
    std::lock_guard lock(mutex);
    return count;
  }

  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
};

TEST(ComponentRegistry, RegistersByTypeAndWithdrawsOnDestruction) {
  struct thing {
    int value = 7;
  };
  EXPECT_THROW(get_component<thing>(), std::runtime_error);
  {
    component<thing> c(std::make_shared<thing>());
    EXPECT_EQ(get_component<thing>()->value, 7);
    // The constructor throws, so the destructor of this second component never runs and cannot
    // withdraw the first one's entry; the next line checks that.
    EXPECT_THROW(component<thing>(std::make_shared<thing>()), std::logic_error);
    EXPECT_EQ(get_component<thing>()->value, 7);
  }
  EXPECT_THROW(get_component<thing>(), std::runtime_error);
}

struct base_controller : h::api_controller {
  using h::api_controller::api_controller;
};
struct some_controller : base_controller {
  using base_controller::base_controller;
  int marker = 42;
};

TEST(ComponentRegistry, ControllersAreFoundByTheirOwnType) {
  std::shared_ptr<h::api_controller> c = std::make_shared<some_controller>(nullptr, "x/");
  // typeid of the dereferenced pointer names some_controller, since the class is polymorphic. The
  // entry is filed under that type, and a lookup by h::api_controller would not find it.
  component<h::api_controller> registered(c, typeid(*c));
  EXPECT_EQ(get_component<some_controller>()->marker, 42);
}

// The count on a time line of its own: due an interval after the start or the last request,
// once between two requests.
TEST(IdleCount, IsDueOnceAnIntervalAfterTheLastRequest) {
  // Time is passed in by hand, so the limits at 9 and 10 ms are exact and nothing sleeps.
  const idle_count::clock::time_point t0{};
  const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
  idle_count count(10ms, t0);
  EXPECT_EQ(count.deadline(), at(10));
  EXPECT_FALSE(count.due(at(9)));
  EXPECT_TRUE(count.due(at(10)));
  EXPECT_TRUE(count.released());
  EXPECT_FALSE(count.due(at(50)));  // never twice without a request in between

  count.request(at(60));
  EXPECT_FALSE(count.released());
  // The request at 65 moves the deadline from 70 to 75, so 74 is too early and 75 is due.
  count.request(at(65));  // requests within the interval keep the pools
  EXPECT_FALSE(count.due(at(74)));
  EXPECT_TRUE(count.due(at(75)));
}

TEST(GarbageCollector, ReleasesWhenIdleAndAgainAfterARequest) {
  release_counter releases;
  // The counter is declared first and so outlives the collector whose thread writes to it. With
  // 1ns the first release comes without any request.
  garbage_collector gc([&] { releases.add(); }, 1ns);
  releases.await_count(1);
  gc.ping();
  releases.await_count(2);
}

TEST(GarbageCollector, StoppingWhileCountingReleasesNothing) {
  release_counter releases;
  {
    // An hour cannot run out during the test, so a count of zero shows that destruction ends the
    // wait early and without a last release.
    garbage_collector gc([&] { releases.add(); }, 1h);
  }
  EXPECT_EQ(releases.value(), 0);
}

TEST(GarbageCollector, AFailingReleaseDoesNotEndTheProcess) {
  release_counter calls;
  garbage_collector gc(
      [&] {
        // Counted before the throw, so the waiting test sees the failed call too. The second count
        // is reached only if the collector's thread survived the first exception.
        calls.add();
        throw std::runtime_error("release failed");
      },
      1ns);
  calls.await_count(1);
  gc.ping();
  calls.await_count(2);
}

TEST(AppComponents, RegistersEverythingAndReleaseEmptiesEveryPool) {
  {
    AppComponents components;
    auto detectors = get_component<detector_pool>();
    auto grammar = get_component<gram_checker_pools>();
    ASSERT_EQ(grammar->size(), engine_language_count);
    // Index 0 is the only valid language here; both neighbours must throw rather than reach
    // outside the pools.
    EXPECT_THROW(grammar->at(1), std::out_of_range);
    EXPECT_THROW(grammar->at(-1), std::out_of_range);

    // Two requests on an empty pool each build their own object; the last returned is lent next.
    const auto description = engine_test::small_collection();
    engine_test::collection_folder folder(&description);
    // Declared after components, so the engine ends before the pools do. release_all below empties
    // them while the engine still runs, which leaves no pooled checker to outlive it.
    engine_test::started_engine engine(folder.path());
    auto first = std::make_unique<gram_checker_object>(lxt::loaded_languages.at(0));
    auto second = std::make_unique<gram_checker_object>(lxt::loaded_languages.at(0));
    // Kept because the push moves the pointer away; the address is how the lent object is
    // recognised.
    gram_checker_object* second_address = second.get();
    grammar->at(0).push(pool_key, std::move(first));
    grammar->at(0).push(pool_key, std::move(second));
    auto lent = grammar->at(0).pop(pool_key);
    EXPECT_EQ(lent.get(), second_address);
    grammar->at(0).push(pool_key, std::move(lent));

    detectors->push(pool_key, std::make_unique<detector_object>());
    get_component<upstream_pool>()->push(
        pool_key, std::make_unique<http_connection_object>(&vantil::global_curl_runtime(),
                                                           upstream_user_agent));

    garbage_collector::release_all();
    EXPECT_EQ(detectors->pop(pool_key), nullptr);
    EXPECT_EQ(grammar->at(0).pop(pool_key), nullptr);
    EXPECT_EQ(get_component<spell_checker_pools>()->at(0).pop(pool_key), nullptr);
    EXPECT_EQ(get_component<thesaurus_pools>()->at(0).pop(pool_key), nullptr);
    EXPECT_EQ(get_component<upstream_pool>()->pop(pool_key), nullptr);
    EXPECT_NE(get_component<garbage_collector>(), nullptr);
  }
  EXPECT_THROW(get_component<detector_pool>(), std::runtime_error);
  EXPECT_THROW(get_component<h::connection_handler>(), std::runtime_error);
}

// Its paths are joined to the "api/v2/" prefix, so "check" is reached as /api/v2/check. The
// synonyms endpoint echoes its term, which lets the test see the path parameter exactly as the
// router delivered it.
struct check_controller : h::api_controller {
  explicit check_controller(std::shared_ptr<h::object_mapper> m)
      : api_controller(std::move(m), "api/v2/") {
    add_endpoint("POST", "check", h::json{{"summary", "Check a text"}},
                 [](const h::request&, h::exchange&) { return h::text_response(200, "checked"); });
    add_endpoint("GET", "synonyms/{language}/{term}", h::json{{"summary", "Synonyms"}},
                 [](const h::request& r, h::exchange&) {
                   return h::text_response(200, r.path_parameters.at("term"));
                 });
  }
};

TEST(AppComponents, RoutesTheControllersAndDescribesThemInTheApiDocument) {
  h::object_mapper* seen = nullptr;
  AppComponents components([&](std::shared_ptr<h::object_mapper> mapper) {
    seen = mapper.get();
    return api_controllers{std::make_shared<check_controller>(mapper), nullptr, nullptr};
  });
  EXPECT_EQ(seen, get_component<h::object_mapper>().get());
  EXPECT_NE(get_component<check_controller>(), nullptr);

  auto router = get_component<h::router>();
  std::map<std::string, std::string> parameters;
  // The term keeps its percent escapes: the router matches the segment and hands over "hi%C5%A1a"
  // undecoded.
  const h::endpoint* e = router->route("GET", "/api/v2/synonyms/sl/hi%C5%A1a", parameters);
  ASSERT_NE(e, nullptr);
  null_exchange x;
  h::request r;
  r.path_parameters = parameters;
  EXPECT_EQ(e->run(r, x).body, "hi%C5%A1a");
  // The path exists for POST alone, so a GET must not match.
  EXPECT_EQ(router->route("GET", "/api/v2/check", parameters), nullptr);

  const h::json& doc = get_component<h::documentation_controller>()->document();
  EXPECT_EQ(doc["openapi"], "3.0.0");
  EXPECT_EQ(doc["info"]["title"], "Morvik Veskal Web Service");
  EXPECT_EQ(doc["info"]["version"], veskal::version);
  EXPECT_EQ(doc["paths"]["/api/v2/check"]["post"]["summary"], "Check a text");
  EXPECT_TRUE(doc["paths"].contains("/api/v2/synonyms/{language}/{term}"));
  // The document leaves out its own endpoint, though the router serves it, as the next lines show.
  EXPECT_FALSE(doc["paths"].contains("/api-docs/oas-3.0.0.json"));

  const h::endpoint* docs = router->route("GET", "/api-docs/oas-3.0.0.json", parameters);
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(h::json::parse(docs->run(r, x).body), doc);
}

TEST(JsonMapping, LeavesNullFieldsOutAndReadsUnknownFields) {
  h::object_mapper mapper;
  h::json value = {{"a", nullptr},
                   {"b", {{"c", nullptr}, {"d", 1}}},
                   {"e", h::json::array({nullptr, {{"f", nullptr}}})}};
  // Nulls go from objects at any depth but stay in arrays, where dropping one would shift the
  // rest: [null, {"f": null}] becomes [null, {}].
  EXPECT_EQ(mapper.write(value), R"({"b":{"d":1},"e":[null,{}]})");
  EXPECT_EQ(h::object_mapper(h::object_mapper::serializer_config{true}).write({{"a", nullptr}}),
            R"({"a":null})");

  const h::json body = mapper.read(R"({"language":"sl","unknownField":[1,2],"level":null})");
  EXPECT_EQ(h::get_field<std::string>(body, "language"), "sl");
  // A null field and a missing one read alike, as nullopt; a value of the wrong type raises
  // instead.
  EXPECT_EQ(h::get_field<std::string>(body, "level"), std::nullopt);
  EXPECT_EQ(h::get_field<std::string>(body, "missing"), std::nullopt);
  EXPECT_THROW(h::get_field<std::string>(body, "unknownField"), std::invalid_argument);
  EXPECT_THROW(mapper.read("{\"a\":"), std::invalid_argument);
}

TEST(LogBridge, MapsTheLayersPrioritiesToLogLevels) {
  // Verbose and debug share a level, while warning maps to error and error to fault. The bare 7
  // checks a priority given as a plain number.
  struct row {
    int priority;
    platx::log_level level;
  } rows[] = {{h::priority_verbose, platx::log_level::debug},
              {h::priority_debug, platx::log_level::debug},
              {h::priority_info, platx::log_level::info},
              {h::priority_warning, platx::log_level::error},
              {h::priority_error, platx::log_level::fault},
              {7, platx::log_level::fault}};
  for (const row& r : rows) EXPECT_EQ(Logger::level_of(r.priority), r.level) << r.priority;
}

TEST(LogBridge, MessagesGoToTheInstalledLoggerOnly) {
  struct recorder : h::logger {
    void log(int priority, std::string_view tag, std::string_view message) override {
      seen +=
          std::to_string(priority) + " " + std::string(tag) + ": " + std::string(message) + "\n";
    }
    // log itself filters nothing, so the debug message missing from seen shows that h::log asks
    // here first.
    bool is_enabled(int priority) const override { return priority >= h::priority_info; }
    std::string seen;
  };
  h::log(h::priority_error, "[tag]", "before");  // dropped: nothing installed
  auto r = std::make_shared<recorder>();
  h::environment_init(r);
  h::log(h::priority_debug, "[tag]", "not enabled");
  h::log(h::priority_warning, "[tag]", "kept");
  // The logger is process-wide; taking it out ends delivery, so the last message is dropped and
  // later tests start without it.
  h::environment_destroy();
  h::log(h::priority_error, "[tag]", "after");
  EXPECT_EQ(r->seen, "3 [tag]: kept\n");
}

TEST(EngineStartup, RunsTheBodyWithTheSettingsAndKeepsItsFailure) {
  proofing_settings settings;
  settings.collection_path = "/Zbirke/";
  std::string seen;
  bool stopped = false;
  {
    engine_startup engine(settings, {[&](const proofing_settings& s) { seen = s.collection_path; },
                                     [&] { stopped = true; }});
    // Returns once the body has run, so seen can be read after it.
    engine.wait_ready();
    EXPECT_EQ(seen, "/Zbirke/");
    EXPECT_FALSE(stopped);
  }
  EXPECT_TRUE(stopped);

  engine_startup failing(
      settings, {[](const proofing_settings&) { throw std::runtime_error("failed to load"); }, {}});
  // wait_done returns even though the body failed; wait_ready then raises the kept exception.
  failing.wait_done();
  EXPECT_THROW(failing.wait_ready(), std::runtime_error);
}

TEST(EngineStartup, WaitsWithADeadlineAndTheStopWaitsWithout) {
  // The body blocks on this promise, so start-up cannot finish before the test allows it.
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> started = false;
  bool stopped_after_start = false;
  auto engine = std::make_unique<engine_startup>(
      proofing_settings{}, engine_bodies{[&, released](const proofing_settings&) {
                                           released.wait();
                                           started = true;
                                         },
                                         [&] { stopped_after_start = started; }});
  // Start-up is held: the deadline passes, whatever the load.
  EXPECT_FALSE(engine->wait_for(20ms));
  // Released from another thread because reset blocks this one until start-up and the stop step
  // are over; a release placed after reset would not be reached.
  std::thread later([&] { release.set_value(); });
  engine.reset();  // waits for start-up, then the done step
  later.join();
  // True only if the stop step ran after the body had set started.
  EXPECT_TRUE(stopped_after_start);
}

TEST(EngineStartup, WithoutAnEngineStartUpEndsAtOnce) {
  engine_startup engine(proofing_settings{}, {});
  // With no bodies there is nothing to run or to fail, so both waits return.
  engine.wait_done();
  EXPECT_NO_THROW(engine.wait_ready());
}

}  // namespace
