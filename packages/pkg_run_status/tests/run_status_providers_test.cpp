/*
 * Checks the status notifiers by counting listener calls, separately for the flags, the queue and
 * its item.
 */
#include "pkg_run_status/run_status_providers.h"

#include <gtest/gtest.h>

#include <string>

namespace pkg_run_status {
namespace {

// The queue asks a form only for its id.
struct Form {
  std::string formId;
  const std::string& id() const { return formId; }
};

TEST(RunStatus, FlagsNotifyOnlyOnChange) {
  BusyProvider busy;
  MyFormIsValidProvider valid;
  int busyNotes = 0, validNotes = 0;
  busy.addListener([&] { ++busyNotes; });
  valid.addListener([&] { ++validNotes; });
  EXPECT_TRUE(busy.isNotBusy());
  busy.setBusy(true);
  busy.setBusy(true);
  EXPECT_FALSE(busy.isNotBusy());
  EXPECT_EQ(busyNotes, 1);
  // The flag starts false, so this is no change.
  valid.setValid(false);
  EXPECT_EQ(validNotes, 0);
  valid.setValid(true);
  EXPECT_EQ(validNotes, 1);
}

TEST(RunStatus, QueueHandsEntriesOnlyToTheItemOfTheSameForm) {
  QueueProviderOf<Form> queue;
  int queueNotes = 0;
  queue.addListener([&] { ++queueNotes; });
  queue.clear();
  EXPECT_EQ(queueNotes, 0);

  auto form = std::make_shared<Form>(Form{"a"});
  const Form stranger{"b"};
  // A separate object with an equal id, which shows that matching goes by id and not by address.
  const Form sameId{"a"};
  auto item = std::make_shared<QueueItemProviderOf<Form>>(form);
  queue.add(item);
  int itemNotes = 0;
  item->addListener([&] { ++itemNotes; });
  const std::vector<pkg_core_ui::RVLogInfo> entries{
      pkg_core_ui::RVLogInfo(pkg_core::ErrorSeverity::error, "bad")};
  // No item has the id "b", so the entries are dropped without a notification.
  queue.setErrors(stranger, entries);
  EXPECT_EQ(itemNotes, 0);
  EXPECT_TRUE(item->errors().empty());
  queue.setErrors(sameId, entries);
  queue.setWarnings(*form, {});
  // One for the errors and one for the warnings; replacing a list notifies even when the new list
  // is empty.
  EXPECT_EQ(itemNotes, 2);
  ASSERT_EQ(item->errors().size(), 1u);
  EXPECT_EQ(item->errors()[0].message(), "bad");
  // Entries handed to an item notify the item's listeners, not the queue's, so the queue's count
  // is still 1 here.
  queue.clear();
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_EQ(queueNotes, 2);  // the add and the clear
}

}  // namespace
}  // namespace pkg_run_status
