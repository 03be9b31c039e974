#include <gtest/gtest.h>

#include <string>

#include "engine/render/inspect/layers.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::Objects;

Objects groups(Objects more = {}) {
  Objects objects{{5, "<< /Type /OCG /Name (Five) >>"},
                  {6, "<< /Type /OCG /Name (Six) /Usage << /View << /ViewState /ON >> >> >>"},
                  {7, "<< /Type /OCG >>"},
                  {8, "<< /Type /OCG /Name (Eight) >>"}};
  objects.insert(objects.end(), more.begin(), more.end());
  return objects;
}

struct Layers {
  testing::Inspected d;
  LayerSection section;
};

Layers layers_of(const std::string& properties, Objects objects = groups()) {
  DocSpec spec;
  spec.pages = 0;
  spec.catalog = "/OCProperties " + properties;
  spec.objects = std::move(objects);
  Layers l{testing::inspect(spec), {}};
  if (l.d.context) read_layers(*l.d.context, **l.d.source->catalog(), l.section);
  return l;
}

std::vector<bool> visibility(const Layers& l) {
  std::vector<bool> v;
  for (const auto& layer : l.section.layers) {
    EXPECT_EQ(layer.visible, layer.initial);
    v.push_back(layer.visible);
  }
  return v;
}

TEST(Layers, InitialVisibility) {
  struct Case {
    std::string properties;
    std::vector<bool> visible;
  };
  const Case cases[] = {
      {"<< /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >>", {true, false}},
      {"<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /BaseState /OFF /ON [5 0 R] >> >>", {true, false, false}},
      {"<< /OCGs [5 0 R] /D << /ON [5 0 R] /OFF [5 0 R] >> >>", {false}},
      {"<< /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] /AS [<< /Event /View /Category [/View] /OCGs [6 0 R] >>] >> >>",
       {true, true}},
      {"<< /OCGs [6 0 R] /D << /OFF [6 0 R] /AS [<< /Event /View /Category [/a /b /c /d /e /f /g /h /i /j /k /l /m"
       " /n /o /p /View] /OCGs [6 0 R] >>] >> >>",
       {false}},
      {"<< /OCGs [5 0 R 5 0 R << /Name (direct) >> 9 0 R] >>", {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    EXPECT_EQ(visibility(layers_of(c.properties)), c.visible);
  }
}

TEST(Layers, NamesAndIdentifiers) {
  auto l = layers_of("<< /OCGs [5 0 R 7 0 R] >>");
  ASSERT_EQ(l.section.layers.size(), 2u);
  EXPECT_EQ(l.section.layers[0], (LayerRecord{"Five", {5, 0}, true, true}));
  EXPECT_EQ(l.section.layers[1].name, "Layer");
}

TEST(Layers, RadioGroups) {
  auto l = layers_of("<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /RBGroups [[5 0 R 6 0 R] [7 0 R] 20 0 R] >> >>",
                     groups({{20, "[6 0 R 8 0 R /x]"}}));
  EXPECT_EQ(l.section.radio_groups,
            (std::vector<std::vector<ObjectId>>{{{5, 0}, {6, 0}}, {{6, 0}, {8, 0}}}));
}

TEST(Layers, OrderTree) {
  using E = LayerOrderEntry;
  auto l = layers_of("<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /Order [5 0 R [(Maps) 6 0 R 7 0 R]] >> >>");
  EXPECT_EQ(l.section.layer_order,
            (std::vector<E>{{std::nullopt, 0, 0}, {"Maps", 0, 0}, {std::nullopt, 1, 1}, {std::nullopt, 2, 1}}));
  auto nested = layers_of("<< /OCGs [5 0 R 6 0 R] /D << /Order [[[6 0 R]]] >> >>");
  EXPECT_EQ(nested.section.layer_order, (std::vector<E>{{std::nullopt, 1, 2}}));
  auto self = layers_of("<< /OCGs [5 0 R] /D << /Order 20 0 R >> >>", groups({{20, "[5 0 R 21 0 R 21 0 R 20 0 R]"},
                                                                              {21, "[21 0 R 5 0 R]"}}));
  EXPECT_EQ(self.section.layer_order, (std::vector<E>{{std::nullopt, 0, 0}, {std::nullopt, 0, 1}}));
  auto shared_label = layers_of("<< /OCGs [5 0 R] /D << /Order [[20 0 R 5 0 R] [20 0 R]] >> >>",
                                groups({{20, "(Shared)"}}));
  EXPECT_EQ(shared_label.section.layer_order,
            (std::vector<E>{{"Shared", 0, 0}, {std::nullopt, 0, 1}, {"Shared", 0, 0}}));
}

TEST(Layers, DeepOrdersAndLongLabels) {
  std::string order = "5 0 R";
  for (int i = 0; i < 40; ++i) order = "[" + order + "]";
  auto deep = layers_of("<< /OCGs [5 0 R] /D << /Order " + order + " >> >>");
  EXPECT_TRUE(deep.section.layer_order.empty());  // the layer sits at depth 40
  std::string order32 = "5 0 R";
  for (int i = 0; i < 32; ++i) order32 = "[" + order32 + "]";
  auto ok = layers_of("<< /OCGs [5 0 R] /D << /Order [" + order32 + "] >> >>");
  ASSERT_EQ(ok.section.layer_order.size(), 1u);
  EXPECT_EQ(ok.section.layer_order[0].depth, 32u);

  EXPECT_EQ(layer_label_text(std::string(300, 'x')), std::string(256, 'x'));
}

TEST(Xfa, PathText) {
  const std::string config =
      "<?xml version=\"1.0\"?><!-- <dynamicRender>x</dynamicRender> -->"
      "<config xmlns=\"x\"><present/><acrobat><acrobat7><dynamicRender> forbidden </dynamicRender>"
      "</acrobat7></acrobat></config>";
  const std::vector<std::string_view> path{"config", "acrobat", "acrobat7", "dynamicRender"};
  EXPECT_EQ(xml_path_text(config, path), "forbidden");
  const std::string wrapped =
      "<xdp:xdp><xfa:config><xfa:acrobat><xfa:acrobat7><xfa:dynamicRender>required</xfa:dynamicRender>"
      "</xfa:acrobat7></xfa:acrobat></xfa:config></xdp:xdp>";
  EXPECT_EQ(xml_path_text(wrapped, {"xdp", "config", "acrobat", "acrobat7", "dynamicRender"}), "required");
  EXPECT_EQ(xml_path_text("<config><acrobat><acrobat7><dynamicRender/></acrobat7></acrobat></config>", path),
            std::nullopt);
  EXPECT_EQ(xml_path_text("<config><acrobat><acrobat7><x><dynamicRender>forbidden</dynamicRender></x>"
                          "</acrobat7></acrobat></config>",
                          path),
            std::nullopt);
  EXPECT_EQ(xml_path_text("<config><acrobat></config>", path), std::nullopt);
  EXPECT_EQ(xml_path_text("<config><![CDATA[<acrobat>]]><acrobat><acrobat7><dynamicRender>a<b/></dynamicRender>"
                          "</acrobat7></acrobat></config>",
                          path),
            std::nullopt);
}

TEST(Xfa, TextEncodings) {
  EXPECT_EQ(xfa_text(std::string("\0<\0a", 4)), "<a");
  EXPECT_EQ(xfa_text(std::string("<\0a\0", 4)), "<a");
  EXPECT_EQ(xfa_text(std::string("\xFE\xFF\0<\0a", 6)), "<a");
  EXPECT_EQ(xfa_text(std::string("\xFF\xFE<\0a\0\0", 7)), "<a");
  EXPECT_EQ(xfa_text("\xEF\xBB\xBF<a"), "<a");
  EXPECT_EQ(xfa_text(std::string("\0<\xD8\0", 4)), "<\xEF\xBF\xBD");
}

TEST(Xfa, Layout) {
  const std::string forbidden_config =
      "<config><acrobat><acrobat7><dynamicRender> forbidden </dynamicRender></acrobat7></acrobat></config>";
  const std::string required_config =
      "<config><acrobat><acrobat7><dynamicRender>required</dynamicRender></acrobat7></acrobat></config>";
  struct Case {
    std::string catalog;
    bool has_fields;
    XfaLayout layout;
  };
  const Case cases[] = {
      {"/AcroForm << /XFA [(preamble) 10 0 R (config) 11 0 R (template) 10 0 R] >>", true, XfaLayout::Static},
      {"/AcroForm << /XFA [(preamble) 10 0 R (config) 12 0 R] >>", false, XfaLayout::Dynamic},
      {"/AcroForm << /XFA [(config) 11 0 R] >> /NeedsRendering true", true, XfaLayout::Dynamic},
      {"/AcroForm << /XFA /Name >>", true, XfaLayout::Static},
      {"/AcroForm << /XFA /Name >>", false, XfaLayout::Dynamic},
      {"/AcroForm << /XFA [(a) 10 0 R (config)] >>", false, XfaLayout::Dynamic},
      {"/AcroForm << /XFA 11 0 R >>", false, XfaLayout::Static},
      {"/AcroForm << /XFA 13 0 R >>", false, XfaLayout::Static},
      {"/AcroForm << >>", false, XfaLayout::None},
      {"", false, XfaLayout::None},
  };
  const std::string hex = [&] {
    std::string h;
    static const char* digits = "0123456789ABCDEF";
    for (unsigned char c : forbidden_config) h += {digits[c >> 4], digits[c & 15]};
    return h + ">";
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.catalog);
    DocSpec spec;
    spec.catalog = c.catalog;
    spec.objects = {{10, "stream:|<xdp/>"},
                    {11, "stream:|" + forbidden_config},
                    {12, "stream:|" + required_config},
                    {13, "stream:/Filter /ASCIIHexDecode|" + hex}};
    auto d = testing::inspect(spec);
    ASSERT_TRUE(d.context);
    EXPECT_EQ(read_xfa_layout(*d.context, **d.source->catalog(), c.has_fields), c.layout);
  }
}

}  // namespace
}  // namespace pdfdrell::render
