#include "engine/cos/document/objects.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <thread>

#include "engine/cos/document/cache.h"
#include "engine/cos/document/state.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/names.h"
#include "engine/cos/tests/document_fixtures.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::cos {
namespace {

using pdfdrell::testing::PdfBuilder;
using testing::document_over;
using testing::parse_text;

// A document over the builder's file whose index lists every built object at
// its offset, plus `extra` entries (which win).
Document document_from(const PdfBuilder& b, const std::string& file,
                       std::initializer_list<std::uint32_t> numbers, XrefEntryMap extra = {}) {
  XrefEntryMap entries = std::move(extra);
  for (std::uint32_t n : numbers) entries.try_emplace(n, XrefEntry::in_file(b.offset_of(n), 0));
  return document_over(file, std::move(entries));
}

std::string error_text(const Expected<SharedObject, CosError>& r) {
  return r ? std::string("ok") : r.error().message();
}

TEST(Loading, FromTheFileAndCached) {
  PdfBuilder b;
  b.object(1, "<< /A 2 0 R >>").object(2, "42").stream(3, "/Filter /FlateDecode", "raw bytes");
  const std::string file = b.build();
  Document d = document_from(b, file, {1, 2, 3});

  auto one = load_object(d, 1, 0);
  ASSERT_TRUE(one);
  EXPECT_EQ(**one, parse_text("<< /A 2 0 R >>"));  // references inside stay references
  auto again = load_object(d, 1, 0);
  EXPECT_EQ(one->get(), again->get());  // handed out from the cache, not copied

  auto stream = load_object(d, 3, 0);
  ASSERT_TRUE(stream && (*stream)->is_stream());
  const Stream& s = (*stream)->stream();
  EXPECT_EQ(s.data, d.file_bytes);  // the file's own buffer
  EXPECT_EQ(as_chars(s.raw_bytes()), "raw bytes");

  EXPECT_EQ(*resolve_reference(d, Object(ObjectId{2, 0})), Object(42));
  EXPECT_EQ(*resolve_reference(d, Object(7)), Object(7));
  EXPECT_TRUE(load_object_or_null(d, 2, 1)->is_null());  // no generation 1
  EXPECT_TRUE(load_object_or_null(d, 99, 0)->is_null());
  EXPECT_EQ(resolve_dictionary(d, Object(ObjectId{3, 0})), s.dict);
  EXPECT_FALSE(resolve_dictionary(d, Object(ObjectId{2, 0})));
}

TEST(Loading, ObjectTableComesFirst) {
  PdfBuilder b;
  b.object(1, "(from the file)");
  const std::string file = b.build();
  Document d = document_from(b, file, {1});
  ASSERT_EQ(*load_object_or_null(d, 1, 0), Object::new_string("from the file"));
  d.set_object(1, 0, Object(5));
  EXPECT_EQ(*load_object_or_null(d, 1, 0), Object(5));
  d.delete_object(1, 0);
  EXPECT_TRUE(load_object_or_null(d, 1, 0)->is_null());
  EXPECT_TRUE(load_object_or_null(d, 1, 1)->is_null());  // deleted entries never exist
  EXPECT_TRUE(load_object_checked(d, 1).value()->is_null());
}

TEST(Loading, ReadChainFallbacks) {
  // Object 4 is listed 3 bytes early (the header shift), object 5 at a place
  // where object 6 stands, object 7 has two readable copies beyond its offset.
  const std::string file =
      "junk%PDF-1.7\n"
      "4 0 obj (four) endobj\n"
      "6 0 obj (six) endobj\n"
      "7 0 obj (old seven) endobj\n"
      "5 0 obj (five) endobj\n"
      "7 0 obj (new seven) endobj\n"
      "8 0 obj (eight) endobj\n";
  const std::uint64_t six = file.find("6 0 obj");
  Document d = document_over(file, {{4, XrefEntry::in_file(file.find("4 0 obj") - 4, 0)},
                                    {5, XrefEntry::in_file(six, 0)},
                                    {7, XrefEntry::in_file(six, 0)},
                                    {8, XrefEntry::in_file(1, 0)}});
  d.header_shift = 4;
  auto repair = std::make_shared<RepairMap>();
  (*repair)[8] = {file.find("8 0 obj"), 0};
  d.repair_map = repair;

  EXPECT_EQ(*load_object_or_null(d, 4, 0), Object::new_string("four"));
  EXPECT_EQ(*load_object_or_null(d, 5, 0), Object::new_string("five"));
  EXPECT_EQ(*load_object_or_null(d, 7, 0), Object::new_string("new seven"));  // the last copy wins
  EXPECT_EQ(*load_object_or_null(d, 8, 0), Object::new_string("eight"));
  EXPECT_TRUE(unreadable_objects_report(d).empty());
}

TEST(Loading, UnreadableObjectsAreReported) {
  const std::string file =
      "1 0 obj (one) endobj\n"
      "2 0 obj << /A [1 2 >> endobj\n";
  Document d = document_over(file, {{1, XrefEntry::in_file(0, 0)},    // object 1 stands there
                                    {3, XrefEntry::in_file(0, 4)},    // listed where 1 stands
                                    {2, XrefEntry::in_file(21, 0)},   // unparsable
                                    {9, XrefEntry::in_file(500, 0)}}); // past the end
  EXPECT_EQ(error_text(load_object(d, 3, 4)), "object 3 is missing");
  EXPECT_EQ(error_text(load_object(d, 2, 0)), "object 2 is missing");
  EXPECT_EQ(error_text(load_object(d, 3, 4)), "object 3 is missing");  // cached, recorded once
  EXPECT_EQ(error_text(load_object(d, 9, 0)), "object 9 is missing");
  const std::vector<std::string> report = unreadable_objects_report(d);
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[0], "object 2 0 could not be read: syntax error at byte 40: unexpected byte 0x3e");
  EXPECT_EQ(report[1],
            "object 3 4 could not be read: no readable copy was found at its cross-reference "
            "offset or elsewhere in the file");
  EXPECT_EQ(report[2], "object 9 0 could not be read: syntax error at byte 500: expected object header");

  // Replacing an object takes it out of the report.
  d.set_object(2, 0, Object(1));
  EXPECT_EQ(unreadable_objects_report(d).size(), 2u);
}

TEST(Loading, StreamWhoseLengthIsItself) {
  PdfBuilder b;
  b.stream(5, "", "data that is long", std::string("5 0 R"));
  const std::string file = b.build();
  Document d = document_from(b, file, {5});
  auto five = load_object(d, 5, 0);
  ASSERT_TRUE(five) << five.error().message();
  EXPECT_EQ(as_chars((*five)->stream().raw_bytes()), "data that is long");
  EXPECT_EQ(loading_stack_depth(), 0u);
}

// Each stream's /Length is the next stream's... 40 deep: the 33rd nested load
// is refused, its /Length counts as declined and the data end is found by
// the endstream keyword, so every stream still reads whole. Run on a thread
// with the 2 MiB stack the program gives its workers.
TEST(Loading, NestedLengthsStopAt32Levels) {
  PdfBuilder b;
  for (std::uint32_t n = 1; n <= 40; ++n) b.stream(n, "", "data " + std::to_string(n), std::to_string(n + 1) + " 0 R");
  b.object(41, "6");
  const std::string file = b.build();
  XrefEntryMap entries;
  for (std::uint32_t n = 1; n <= 41; ++n) entries[n] = XrefEntry::in_file(b.offset_of(n), 0);
  const Document d = document_over(file, entries);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 2u << 20);
  struct Job {
    const Document* d;
    std::string data;
  } job{&d, {}};
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                  auto* j = static_cast<Job*>(p);
                  SharedObject one = load_object_or_null(*j->d, 1, 0);
                  if (one->is_stream()) j->data = std::string(as_chars(one->stream().raw_bytes()));
                  return nullptr;
                },
                &job),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(job.data, "data 1");
}

TEST(Loading, CycleErrorWhileTheObjectIsBeingLoaded) {
  PdfBuilder b;
  b.object(7, "7");
  const std::string file = b.build();
  Document d = document_from(b, file, {7});
  ASSERT_TRUE(push_loading_stack(7));
  EXPECT_EQ(error_text(load_object_checked(d, 7)),
            "syntax error at byte 0: reference cycle while loading object 7");
  pop_loading_stack();
  EXPECT_EQ(*load_object_or_null(d, 7, 0), Object(7));  // the refusal was not cached
  EXPECT_TRUE(unreadable_objects_report(d).empty());
}

TEST(Loading, ReferenceChainsStopAfter33Loads) {
  PdfBuilder b;
  for (std::uint32_t n = 1; n < 40; ++n) b.object(n, std::to_string(n + 1) + " 0 R");
  b.object(40, "(end)");
  // Two objects that refer to each other.
  b.object(41, "42 0 R").object(42, "41 0 R");
  const std::string file = b.build();
  XrefEntryMap entries;
  for (std::uint32_t n = 1; n <= 42; ++n) entries[n] = XrefEntry::in_file(b.offset_of(n), 0);
  Document d = document_over(file, entries);
  EXPECT_EQ(*resolve_reference(d, Object(ObjectId{1, 0})), Object(ObjectId{34, 0}));
  EXPECT_EQ(*resolve_reference(d, Object(ObjectId{8, 0})), Object::new_string("end"));
  EXPECT_TRUE(resolve_reference(d, Object(ObjectId{41, 0}))->is_reference());
}

TEST(Loading, GenerationQueries) {
  // Object 3 is listed with generation 0 but its header says 1.
  const std::string file = "3 1 obj (three) endobj\n";
  Document d = document_over(file, {{3, XrefEntry::in_file(0, 0)},
                                    {4, XrefEntry::in_object_stream(9, 0)},
                                    {5, XrefEntry::free(2)}});
  EXPECT_TRUE(d.has_object(3, 0));
  EXPECT_TRUE(d.has_object(3, 1));
  EXPECT_FALSE(d.has_object(3, 2));
  EXPECT_EQ(*load_object_or_null(d, 3, 1), Object::new_string("three"));
  EXPECT_TRUE(load_object_or_null(d, 3, 2)->is_null());
  EXPECT_TRUE(d.has_object(4, 0));
  EXPECT_FALSE(d.has_object(4, 1));
  EXPECT_FALSE(d.has_object(5, 2));

  EXPECT_EQ(d.actual_generation(3, 0), 1);
  EXPECT_EQ(d.actual_generation(3, 1), 0);
  EXPECT_EQ(d.actual_generation(4, 0), std::nullopt);
  EXPECT_EQ(d.object_generations(3), (std::vector<std::uint16_t>{0, 1}));
  EXPECT_EQ(d.object_generations(4), (std::vector<std::uint16_t>{0}));
  EXPECT_EQ(d.object_generations(5), (std::vector<std::uint16_t>{}));
  EXPECT_FALSE(d.xref_copy_matches(3));  // the copy carries generation 1
  EXPECT_TRUE(d.xref_copy_matches(5));

  d.objects.insert_or_assign(3, ObjectEntry::mismatched(0, 1, make_shared_object(Object(1))));
  EXPECT_EQ(d.actual_generation(3, 1), 0);
  EXPECT_EQ(d.object_generations(3), (std::vector<std::uint16_t>{0, 1}));
  d.delete_object(3, 65535);
  EXPECT_EQ(d.objects.at(3).generation, 65535);
  EXPECT_FALSE(d.has_object(3, 0));
  EXPECT_EQ(d.object_generations(3), (std::vector<std::uint16_t>{}));
}

TEST(Loading, CachedResultsDropWhenWhatTheyReadChanges) {
  PdfBuilder b;
  b.stream(1, "", "0123456789", std::string("2 0 R")).object(2, "10").object(3, "(three)");
  const std::string file = b.build();
  Document d = document_from(b, file, {1, 2, 3});

  SharedObject first = load_object_or_null(d, 1, 0);
  SharedObject three = load_object_or_null(d, 3, 0);
  // An unrelated change keeps entries whose dependencies are known.
  d.set_object(50, 0, Object(1));
  EXPECT_EQ(load_object_or_null(d, 1, 0).get(), first.get());
  EXPECT_EQ(load_object_or_null(d, 3, 0).get(), three.get());
  // Changing the /Length object invalidates the stream that was read with it.
  d.set_object(2, 0, Object(4));
  SharedObject reloaded = load_object_or_null(d, 1, 0);
  EXPECT_NE(reloaded.get(), first.get());
  // A result computed from the object table is never cached.
  EXPECT_NE(load_object_or_null(d, 1, 0).get(), reloaded.get());
}

TEST(Loading, EntryWithoutDependenciesIsValidOnlyWithEmptyTable) {
  Document d = Document::blank(nullptr);
  auto cache = d.object_cache->lock();
  (*cache)->insert(4, make_shared_object(Object(1)), 0, nullptr);
  EXPECT_TRUE(cached_entry_valid((*cache)->find(4)->dependencies, d.objects));
  d.set_object(9, 0, Object(1));
  EXPECT_FALSE(cached_entry_valid((*cache)->find(4)->dependencies, d.objects));
}

TEST(Loading, HostileInputEndsInLimits) {
  std::string deep(5000, '[');
  PdfBuilder b;
  b.object(1, deep)
      .stream(2, "", "short", std::string("99999999999999"))
      .object(3, "<< /Length 3 0 R >>\nstream\nno end here");
  const std::string file = b.build();
  Document d = document_from(b, file, {1, 2, 3});
  EXPECT_FALSE(load_object(d, 1, 0));
  auto two = load_object(d, 2, 0);
  ASSERT_TRUE(two);
  EXPECT_EQ(as_chars((*two)->stream().raw_bytes()), "short");
  EXPECT_FALSE(load_object(d, 3, 0));  // no endstream anywhere after it
}

TEST(Loading, ManyThreadsLoadOneDocument) {
  PdfBuilder b;
  constexpr std::uint32_t kObjects = 400;
  // Streams whose /Length is the next object, so that loads nest.
  auto data = [](std::uint32_t n) { return "stream " + std::to_string(n); };
  auto value = [&](std::uint32_t n) -> std::int64_t {
    return n % 3 == 1 && n > 1 ? static_cast<std::int64_t>(data(n - 1).size()) : n;
  };
  for (std::uint32_t n = 1; n <= kObjects; ++n) {
    if (n % 3 == 0) {
      b.stream(n, "", data(n), std::to_string(n + 1) + " 0 R");
    } else {
      b.object(n, std::to_string(value(n)));
    }
  }
  const std::string file = b.build();
  XrefEntryMap entries;
  for (std::uint32_t n = 1; n <= kObjects; ++n) entries[n] = XrefEntry::in_file(b.offset_of(n), 0);
  const Document d = document_over(file, entries);

  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (std::uint32_t i = 0; i < kObjects; ++i) {
          const std::uint32_t n = (i * 7 + static_cast<std::uint32_t>(t) * 31) % kObjects + 1;
          SharedObject o = load_object_or_null(d, n, 0);
          const bool ok = n % 3 == 0 ? o->is_stream() && as_chars(o->stream().raw_bytes()) == data(n)
                                     : *o == Object(value(n));
          if (!ok) ++failures[t];
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// Objects listed at wrong offsets (found by searching the file) and objects in
// object streams, loaded from several threads at once: the searches share
// one scan of the file, the object streams one decode each while cached.
TEST(Loading, ManyThreadsSearchAndReadObjectStreams) {
  constexpr std::uint32_t kMisplaced = 2000;
  constexpr std::uint32_t kStreams = 20;
  constexpr std::uint32_t kMembers = 50;
  std::string file = "%PDF-1.7\n";
  XrefEntryMap entries;
  for (std::uint32_t n = 1; n <= kMisplaced; ++n) {
    entries[n] = XrefEntry::in_file(file.size() + 3, 0);  // three bytes too far
    file += std::to_string(n) + " 0 obj (misplaced " + std::to_string(n) + ") endobj\n";
  }
  for (std::uint32_t s = 0; s < kStreams; ++s) {
    const std::uint32_t stream = 10000 + s;
    std::string table, body;
    for (std::uint32_t m = 0; m < kMembers; ++m) {
      const std::uint32_t member = 20000 + s * kMembers + m;
      table += std::to_string(member) + " " + std::to_string(body.size()) + " ";
      body += "[" + std::to_string(member) + "] ";
      entries[member] = XrefEntry::in_object_stream(stream, m);
    }
    const std::string data = table + body;
    entries[stream] = XrefEntry::in_file(file.size(), 0);
    file += std::to_string(stream) + " 0 obj << /Type /ObjStm /N " + std::to_string(kMembers) +
            " /First " + std::to_string(table.size()) + " /Length " + std::to_string(data.size()) +
            " >>\nstream\n" + data + "\nendstream\nendobj\n";
  }
  const Document d = document_over(file, entries);

  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (std::uint32_t i = 0; i < kMisplaced; i += 7) {
        const std::uint32_t n = (i + static_cast<std::uint32_t>(t) * 13) % kMisplaced + 1;
        if (*load_object_or_null(d, n, 0) != Object::new_string("misplaced " + std::to_string(n)))
          ++failures[t];
      }
      for (std::uint32_t i = 0; i < kStreams * kMembers; ++i) {
        const std::uint32_t n = 20000 + (i * 3 + static_cast<std::uint32_t>(t)) % (kStreams * kMembers);
        if (*load_object_or_null(d, n, 0) != Object(Array{Object(static_cast<int>(n))})) ++failures[t];
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  EXPECT_TRUE(unreadable_objects_report(d).empty());
}

}  // namespace
}  // namespace pdfdrell::cos
