/*
 * Checks the script functions getGeometry and setGeometry against the C++ state they share:
 * script_vertices with eight floats a vertex, script_elements with unsigned 32-bit indices, and
 * the flag script_geometry_changed. Each test fills the two arrays through seed_geometry, runs
 * script text through the fixture's eval or run, then compares the returned text and the arrays.
 * seed_geometry leaves the flag alone, so a test that needs it lowered again after a call does
 * that itself.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "unit/scripting_fixture.h"

namespace {

// n vertices whose floats count up from `first` in steps of 0.5, and the
// elements 0..m-1.
void seed_geometry(int vertices, int elements, float first = 0.0f) {
  script_vertices.clear();
  // Component c of vertex i is first + 0.5 * (8 * i + c): with first = 0.25, x of vertex 1 is 0.25
  // + 4 = 4.25. The small multiples used here are exact in a float, so tests may compare them with
  // ==.
  for (int i = 0; i < vertices * 8; ++i) script_vertices.push_back(first + 0.5f * static_cast<float>(i));
  script_elements.clear();
  // The indices are not held below the vertex count; one vertex with five elements is a valid
  // seed.
  for (int i = 0; i < elements; ++i) script_elements.push_back(static_cast<std::uint32_t>(i));
}

// The order is that of the stored floats, so the result compares directly with script_vertices
// when it holds a single vertex.
std::vector<float> vertex(float x, float y, float z, float r, float g, float b, float u, float v) {
  return {x, y, z, r, g, b, u, v};
}

using get_geometry = scripting_fixture;
using set_geometry = scripting_fixture;

TEST_F(get_geometry, arrays_are_at_least_four_long_with_holes_below_four) {
  struct row {
    int vertices, elements;
    const char* vertex_length;
    const char* element_length;
    const char* own_entries;  // how many indices below the length hold entries
  };
  // Each length is the larger of 4 and the count, worked out separately for the two arrays: 1
  // vertex and 5 elements give lengths 4 and 5.
  const row rows[] = {
      {3, 3, "4", "4", "3,3"},
      {0, 0, "4", "4", "0,0"},
      {6, 6, "6", "6", "6,6"},
      {1, 5, "4", "5", "1,5"},
  };
  for (const row& r : rows) {
    seed_geometry(r.vertices, r.elements);
    EXPECT_EQ(eval("getGeometry().vertices.length"), r.vertex_length) << r.vertices;
    EXPECT_EQ(eval("getGeometry().elements.length"), r.element_length) << r.elements;
    // Object.keys passes over holes, so three seeded entries count as 3 although the length is 4.
    EXPECT_EQ(eval("[Object.keys(getGeometry().vertices).length, Object.keys(getGeometry().elements).length]"),
              r.own_entries);
  }
  seed_geometry(3, 3);
  // Reading a hole and reading a stored undefined look the same; the in operator tells them apart.
  EXPECT_EQ(eval("getGeometry().vertices[3] === undefined && !(3 in getGeometry().elements)"), "true");
  EXPECT_EQ(eval("Array.isArray(getGeometry().vertices) && Array.isArray(getGeometry().elements)"), "true");
  EXPECT_FALSE(script_geometry_changed);
}

TEST_F(get_geometry, builds_vertex_objects_and_element_numbers_in_order) {
  seed_geometry(2, 3, 0.25f);
  // The largest unsigned index would come out as -1 if it passed through a signed 32-bit integer.
  script_elements = {0, 1, 4294967295u};
  script_vertices.push_back(99.0f);  // a partial vertex is not shown
  EXPECT_EQ(eval("Object.keys(getGeometry())"), "vertices,elements");
  EXPECT_EQ(eval("Object.keys(getGeometry().vertices[1])"), "x,y,z,r,g,b,u,v");
  EXPECT_EQ(eval("JSON.stringify(getGeometry().vertices[1])"),
            "{\"x\":4.25,\"y\":4.75,\"z\":5.25,\"r\":5.75,\"g\":6.25,\"b\":6.75,\"u\":7.25,\"v\":7.75}");
  EXPECT_EQ(eval("getGeometry().elements"), "0,1,4294967295,");  // a hole at index 3
  EXPECT_EQ(eval("getGeometry().vertices.length"), "4");
  // Every call builds a new object, so a script's edits reach the engine only through setGeometry.
  EXPECT_EQ(eval("getGeometry() !== getGeometry()"), "true");
  script_vertices = {0.1f, 0, 0, 0, 0, 0, 0, 0};
  // 0.1f widened to a double is not the script's 0.1, so the expected value is rounded through a
  // Float32Array as well.
  EXPECT_EQ(eval("getGeometry().vertices[0].x === new Float32Array([0.1])[0]"), "true");
}

TEST_F(set_geometry, without_argument_only_sets_the_flag) {
  seed_geometry(3, 3);
  const std::vector<float> vertices = script_vertices;
  EXPECT_EQ(eval("setGeometry()"), "true");
  EXPECT_TRUE(script_geometry_changed);
  EXPECT_EQ(script_vertices, vertices);
  EXPECT_EQ(script_elements.size(), 3u);
}

TEST_F(set_geometry, rejects_arguments_without_own_geometry_and_changes_nothing) {
  // Both properties must be the object's own, spelled exactly, and real arrays. Inherited ones
  // fail even when the other is own, array-likes with a length fail, and an explicit undefined is
  // not the same as no argument.
  const char* rejected[] = {
      "setGeometry(5)",
      "setGeometry('x')",
      "setGeometry(undefined)",
      "setGeometry(null)",
      "setGeometry({ vertices: [] })",
      "setGeometry({ elements: [] })",
      "setGeometry(Object.create({ vertices: [], elements: [] }))",
      "setGeometry(Object.create({ vertices: [] }, { elements: { value: [] } }))",
      "setGeometry({ vertices: 3, elements: [] })",
      "setGeometry({ vertices: { length: 1, 0: {} }, elements: [] })",
      "setGeometry({ Vertices: [], elements: [] })",
  };
  for (const char* call : rejected) {
    seed_geometry(3, 3);
    const std::vector<float> vertices = script_vertices;
    script_geometry_changed = false;
    EXPECT_EQ(eval(call), "false") << call;
    EXPECT_FALSE(script_geometry_changed) << call;
    EXPECT_EQ(script_vertices, vertices) << call;
    EXPECT_EQ(script_elements.size(), 3u) << call;
  }
}

TEST_F(set_geometry, non_enumerable_own_properties_count) {
  seed_geometry(3, 3);
  // defineProperties makes properties non-enumerable unless told otherwise, so a lookup by
  // enumeration would miss these two.
  EXPECT_EQ(eval("setGeometry(Object.defineProperties({}, {"
                 " vertices: { value: [{ x: 1 }] }, elements: { value: [0, 0, 0] } }))"),
            "true");
  EXPECT_EQ(script_vertices, vertex(1, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(script_elements, (std::vector<std::uint32_t>{0, 0, 0}));
}

TEST_F(set_geometry, elements_not_an_array_replace_the_vertices_only) {
  seed_geometry(3, 3);
  // The vertices are stored before elements is examined, so a false result can still leave new
  // vertices beside the old indices. The flag stays down in that case.
  EXPECT_EQ(eval("setGeometry({ vertices: [{ x: 7 }], elements: 3 })"), "false");
  EXPECT_FALSE(script_geometry_changed);
  EXPECT_EQ(script_vertices, vertex(7, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(script_elements, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(eval("getGeometry().vertices[0].x + ',' + getGeometry().elements"), "7,0,1,2,");
}

TEST_F(set_geometry, converts_every_value_without_coercion) {
  seed_geometry(3, 3);
  const script_run_result result = run(
      "print(String(setGeometry({"
      "  vertices: ["
      "    5,"
      "    { x: 1, y: 2, z: 3, r: 4, g: 5, b: 6 },"
      "    { x: '1', y: true, z: null, r: NaN, g: 1e300, b: -1e300, u: 0.1, v: { valueOf: function () { return 9; } } },"
      "    { x: 1, y: 2, z: 3, r: 4, g: 5, b: 6, u: 7, v: 8, w: 9, extra: 'ignored' },"
      "    undefined, null, 'xyz'"
      "  ],"
      "  elements: [2.9, -2.9, NaN, 1e300, -1, 4294967296 + 7, '1', undefined, , 0x7fffffff],"
      "  extra: 'ignored'"
      "})));");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.output, "Scripting Engine: true\n");
  EXPECT_TRUE(script_geometry_changed);
  // Every array entry yields a vertex, whether it is an object or not: seven entries, 56 floats.
  ASSERT_EQ(script_vertices.size(), 7u * 8u);
  const auto at = [](int j) { return std::vector<float>(script_vertices.begin() + j * 8, script_vertices.begin() + j * 8 + 8); };
  EXPECT_EQ(at(0), vertex(0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(at(1), vertex(1, 2, 3, 4, 5, 6, 0, 0));
  const std::vector<float> odd = at(2);
  // Only numbers are taken: the string '1', true and null become 0, and the valueOf of v below is
  // not used.
  EXPECT_EQ(odd[0], 0.0f);
  EXPECT_EQ(odd[1], 0.0f);
  EXPECT_EQ(odd[2], 0.0f);
  EXPECT_TRUE(std::isnan(odd[3]));
  EXPECT_EQ(odd[4], std::numeric_limits<float>::infinity());
  EXPECT_EQ(odd[5], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(odd[6], 0.1f);
  EXPECT_EQ(odd[7], 0.0f);
  EXPECT_EQ(at(3), vertex(1, 2, 3, 4, 5, 6, 7, 8));
  for (int j = 4; j < 7; ++j) EXPECT_EQ(at(j), vertex(0, 0, 0, 0, 0, 0, 0, 0)) << j;
  // Numbers lose their fraction and keep their low 32 bits: -2.9 becomes -2, stored as 4294967294,
  // and 4294967296 + 7 becomes 7. NaN, 1e300, the string, undefined and the hole all become 0.
  EXPECT_EQ(script_elements,
            (std::vector<std::uint32_t>{2, 4294967294u, 0, 0, 4294967295u, 7, 0, 0, 0, 0x7fffffffu}));
}

TEST_F(set_geometry, writing_back_three_vertices_gives_four) {
  seed_geometry(3, 3, 1.0f);
  const std::vector<float> first_three = script_vertices;
  // getGeometry pads three entries to length 4 and setGeometry goes by length, so the hole comes
  // back as a zero vertex and a zero index: 4 * 8 = 32 floats.
  EXPECT_EQ(eval("setGeometry(getGeometry())"), "true");
  ASSERT_EQ(script_vertices.size(), 32u);
  EXPECT_TRUE(std::equal(first_three.begin(), first_three.end(), script_vertices.begin()));
  EXPECT_EQ(std::vector<float>(script_vertices.begin() + 24, script_vertices.end()), vertex(0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(script_elements, (std::vector<std::uint32_t>{0, 1, 2, 0}));
}

TEST_F(set_geometry, an_edited_vertex_round_trips_and_empty_arrays_clear) {
  // Six is above the minimum length of four, so this round trip adds no padding.
  seed_geometry(6, 6);
  EXPECT_EQ(eval("(function () { var g = getGeometry(); g.vertices[2].z = -4.5; g.elements[5] = 1;"
                 " return setGeometry(g); })()"),
            "true");
  ASSERT_EQ(script_vertices.size(), 48u);
  EXPECT_EQ(script_vertices[2 * 8 + 2], -4.5f);
  EXPECT_EQ(script_elements[5], 1u);
  // The minimum applies to reading only; empty arrays are stored as empty.
  EXPECT_EQ(eval("setGeometry({ vertices: [], elements: [] })"), "true");
  EXPECT_TRUE(script_vertices.empty());
  EXPECT_TRUE(script_elements.empty());
}

// Accessors run script code in the middle of the natives; whatever they do,
// nothing is read or written out of bounds and nothing leaks.
TEST_F(set_geometry, survives_scripts_that_re_enter_or_throw_from_accessors) {
  seed_geometry(50, 50);
  // The getter empties the shared arrays while the outer call is converting its first vertex. The
  // outer call must still finish with its own three vertices, 24 floats, so it cannot rely on the
  // arrays' sizes staying put across a property read.
  EXPECT_EQ(eval("setGeometry({ vertices: [{ get x() { setGeometry({ vertices: [], elements: [] }); return 3; } },"
                 " {}, {}], elements: [0, 1, 2] })"),
            "true");
  EXPECT_EQ(script_vertices.size(), 24u);
  EXPECT_EQ(script_vertices[0], 3.0f);
  EXPECT_EQ(script_elements.size(), 3u);

  seed_geometry(50, 50);
  // The setter on Object.prototype runs when getGeometry assigns y to a vertex object, and empties
  // the arrays being read. The result must still show all 50 entries; the empty script_vertices
  // afterwards proves that the setter ran.
  EXPECT_TRUE(run("Object.defineProperty(Object.prototype, 'y', { set: function (v) {"
                  " setGeometry({ vertices: [], elements: [] }); }, configurable: true });"
                  "var shown = getGeometry();"
                  "delete Object.prototype.y;")
                  .ok);
  EXPECT_EQ(eval("shown.vertices.length + ',' + shown.elements.length"), "50,50");
  EXPECT_TRUE(script_vertices.empty());

  seed_geometry(3, 3);
  script_geometry_changed = false;
  // A throw during conversion must leave the old vertices whole, so they may be replaced only once
  // the complete new set exists.
  EXPECT_FALSE(run("setGeometry({ vertices: [{ get x() { throw new Error('no'); } }], elements: [] });").ok);
  EXPECT_FALSE(run("setGeometry({ get vertices() { throw new Error('no'); }, elements: [] });").ok);
  EXPECT_EQ(script_vertices.size(), 24u);
  EXPECT_FALSE(script_geometry_changed);
}

TEST_F(set_geometry, an_impossibly_long_array_fails_the_script_without_changes) {
  seed_geometry(3, 3);
  // new Array(4294967295) has the greatest length a script array can have but no entries, so the
  // script makes it cheaply while its vertices would need over 100 GB.
  EXPECT_FALSE(run("setGeometry({ vertices: new Array(4294967295), elements: [] });").ok);
  EXPECT_EQ(script_vertices.size(), 3u * 8u);
  // As with elements that are no array, the vertices are already replaced.
  EXPECT_FALSE(run("setGeometry({ vertices: [], elements: new Array(4294967295) });").ok);
  EXPECT_TRUE(script_vertices.empty());
  EXPECT_EQ(script_elements.size(), 3u);
  EXPECT_FALSE(script_geometry_changed);
}

}  // namespace
