#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/app/signature_edit.h"

namespace pdfdrell::ui::app {
namespace {

TEST(SignatureEdit, FromTheUsersName) {
  struct Case {
    bool initials;
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {false, "  Ada \t Lovelace  ", "Ada \t Lovelace"},
      {true, "  Ada \t Lovelace  ", "AL"},
      {true, "Ada", "A"},
      {true, "\u00c9mile\u3000\u00c5ngstr\u00f6m", "\u00c9\u00c5"},  // multi-byte letters, ideographic space
      {true, " \n ", ""},
      {false, " \u00a0 ", ""},
  };
  for (const Case& c : cases) {
    const SignatureEdit edit = SignatureEdit::from_name(c.initials, c.name);
    EXPECT_EQ(edit.text, c.text) << c.name;
    EXPECT_FALSE(edit.made_from_saved);
    EXPECT_FALSE(edit.drawn || edit.picture_mode || edit.photo);
    EXPECT_EQ(edit.is_usable(), !c.text.empty()) << c.name;
  }
}

TEST(SignatureEdit, TypedLengthAndDrawnStrokes) {
  SignatureEdit typed;
  typed.text = std::string(255, 'x') + "\u00e9";  // 256 characters, 257 bytes
  EXPECT_TRUE(typed.is_usable());
  typed.text += "y";
  EXPECT_FALSE(typed.is_usable());

  SignatureEdit drawn;
  drawn.drawn = true;
  drawn.strokes = {{{1, 1}}, {{2, 2}}};
  EXPECT_FALSE(drawn.is_usable());
  // A drawn edit is saved as drawn even when no stroke is long enough.
  ASSERT_TRUE(drawn.to_saved());
  EXPECT_EQ(std::get<SavedDrawn>(*drawn.to_saved()).strokes.size(), 2u);
  drawn.strokes.push_back({{0, 0}, {3, 4}});
  EXPECT_TRUE(drawn.is_usable());

  SignatureEdit spaced;
  spaced.text = "  Ada  ";
  EXPECT_EQ(std::get<SavedTyped>(*spaced.to_saved()).text, "Ada");
}

TEST(SignatureEdit, SavedMarksRoundTripAndPicturesAreShared) {
  SignaturePicture picture;
  picture.picture.rgba = std::make_shared<ByteVector>(4, std::uint8_t{255});
  picture.picture.width = picture.picture.height = 1;
  picture.width = 120;
  picture.height = 40;
  const SignatureEdit from_picture = SignatureEdit::from_saved(true, picture);
  EXPECT_TRUE(from_picture.made_from_saved);
  EXPECT_TRUE(from_picture.initials);
  EXPECT_TRUE(from_picture.picture_mode);
  ASSERT_TRUE(from_picture.picture);
  EXPECT_EQ(from_picture.picture->picture.rgba.get(), picture.picture.rgba.get());
  EXPECT_TRUE(from_picture.is_usable());
  const auto saved = from_picture.to_saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(std::get<SignaturePicture>(*saved).width, 120);

  const SignatureEdit typed = SignatureEdit::from_saved(false, SavedTyped{"Ada L"});
  EXPECT_EQ(typed.text, "Ada L");
  EXPECT_FALSE(typed.drawn);

  // A photo is usable only once its capture rests with a picture taken.
  SignatureEdit photo;
  photo.photo = true;
  photo.picture = picture;
  photo.capture = {false, true};
  EXPECT_FALSE(photo.is_usable());
  EXPECT_FALSE(photo.to_saved());
  photo.capture = {true, true};
  EXPECT_TRUE(photo.is_usable());
  EXPECT_TRUE(photo.to_saved());
  SignatureEdit empty_picture;
  empty_picture.picture_mode = true;
  EXPECT_FALSE(empty_picture.is_usable());
  EXPECT_FALSE(empty_picture.to_saved());
}

}  // namespace
}  // namespace pdfdrell::ui::app
