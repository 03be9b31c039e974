#include "engine/cos/document_snapshot.h"

#include <gtest/gtest.h>

#include "engine/cos/names.h"

namespace pdfdrell::cos {
namespace {

TEST(DocumentSnapshot, MatchesOnlyTheSameStateWithTheSameStoredObjects) {
  Document d = Document::create();
  const DocumentSnapshot snapshot = DocumentSnapshot::take(d);
  EXPECT_TRUE(snapshot.matches(d));
  // Copies and forks share the token and the stored objects.
  EXPECT_TRUE(snapshot.matches(d.clone()));
  EXPECT_TRUE(snapshot.matches(d.fork().document));
  // Another document with identical content is another document.
  EXPECT_FALSE(snapshot.matches(Document::create()));

  Document replaced = d.clone();
  replaced.set_object(1, 0, replaced.find_entry(1)->object->clone());
  EXPECT_FALSE(snapshot.matches(replaced)) << "an equal copy is still a replacement";

  Document trailer_changed = d.clone();
  trailer_changed.trailer.set(names::Info, Object(ObjectId{9, 0}));
  EXPECT_FALSE(snapshot.matches(trailer_changed));

  Document added = d.clone();
  added.add_object(Dictionary{});
  EXPECT_FALSE(snapshot.matches(added));

  Document new_token = d.clone();
  new_token.state_token = std::make_shared<const StateToken>();
  EXPECT_FALSE(snapshot.matches(new_token));
}

TEST(DocumentSnapshot, DoesNotKeepTheTokenAlive) {
  std::weak_ptr<const StateToken> watched;
  DocumentSnapshot snapshot = [&] {
    Document d = Document::create();
    watched = d.state_token;
    return DocumentSnapshot::take(d);
  }();
  EXPECT_TRUE(watched.expired());
  Document other = Document::create();
  EXPECT_FALSE(snapshot.matches(other));
}

}  // namespace
}  // namespace pdfdrell::cos
