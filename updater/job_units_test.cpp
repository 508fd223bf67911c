/*
 * Checks the units produced from a job description, from a property list on disk to the exact text
 * of the service and the timer. The tests start from the complete job of update_job, alter it
 * where needed and turn it into a file with write_job. VESKAL_ROOT points into a scratch folder,
 * so the units are looked for below its root/etc/systemd/system.
 */
#include "updater/job_units.hpp"

#include <plist/plist.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platx/test_support.hpp"

namespace fs = std::filesystem;

namespace {

class JobUnits : public testing::Test {
 protected:
  // Takes ownership of dict and frees it, so a caller needs a fresh dictionary for each call.
  // Every call overwrites the same job.plist.
  fs::path write_job(plist_t dict) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(dict, &xml, &length);
    const fs::path p = dir_ / "job.plist";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(p) << std::string(xml, length);
    std::free(xml);
    plist_free(dict);
    return p;
  }
  static std::string read(const fs::path& p) { return platx::test::read_text(p); }
  // Declaration order matters: dir_ refers to scratch_, and root_ is built from dir_.
  platx::test::scratch_dir scratch_{"mupdate_units"};
  const fs::path& dir_ = scratch_.path();
  platx::test::scoped_env root_{"VESKAL_ROOT", (dir_ / "root").c_str()};
};

plist_t update_job() {
  plist_t d = plist_new_dict();
  plist_dict_set_item(d, "Label", plist_new_string("si.morvik.Veskal.MUpdate"));
  plist_t args = plist_new_array();
  plist_array_append_item(args, plist_new_string("/opt/morvik/veskal/MUpdate"));
  // The space and the percent sign test the escaping: systemd expands % in ExecStart, so the
  // service must hold "-x 100%%" in quotes.
  plist_array_append_item(args, plist_new_string("-x 100%"));
  plist_dict_set_item(d, "ProgramArguments", args);
  plist_dict_set_item(d, "StartInterval", plist_new_uint(3600));
  return d;
}

TEST_F(JobUnits, ServiceAndTimerFromTheJobDescription) {
  ASSERT_TRUE(MUpdate::write_job_units(write_job(update_job())));
  const fs::path units = dir_ / "root/etc/systemd/system";
  EXPECT_EQ(read(units / "si.morvik.Veskal.MUpdate.service"),
            "[Unit]\nDescription=si.morvik.Veskal.MUpdate\n\n[Service]\nType=oneshot\n"
            "ExecStart=\"/opt/morvik/veskal/MUpdate\" \"-x 100%%\"\n");
  EXPECT_EQ(
      read(units / "si.morvik.Veskal.MUpdate.timer"),
      "[Unit]\nDescription=si.morvik.Veskal.MUpdate every 3600s\n\n[Timer]\nOnActiveSec=3600s\n"
      "OnUnitActiveSec=3600s\nUnit=si.morvik.Veskal.MUpdate.service\n\n[Install]\nWantedBy=timers."
      "target\n");
}

TEST_F(JobUnits, IncompleteJobsWriteNothing) {
  struct row {
    const char* name;
    const char* drop;
  } rows[] = {
      {"no label", "Label"}, {"no program", "ProgramArguments"}, {"no interval", "StartInterval"}};
  for (const auto& r : rows) {
    plist_t d = update_job();
    plist_dict_remove_item(d, r.drop);
    EXPECT_FALSE(MUpdate::write_job_units(write_job(d))) << r.name;
  }
  plist_t bad_label = update_job();
  // The label becomes the unit's file name, so one that climbs out of the folder must be refused.
  plist_dict_set_item(bad_label, "Label", plist_new_string("../escape"));
  EXPECT_FALSE(MUpdate::write_job_units(write_job(bad_label)));
  EXPECT_FALSE(fs::exists(dir_ / "root/etc/systemd/system/si.morvik.Veskal.MUpdate.service"));
  EXPECT_FALSE(MUpdate::write_job_units(dir_ / "missing.plist"));
}

}  // namespace
