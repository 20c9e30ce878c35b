/*
 * Builds the tech tree's canvas and hands the widgets made here to the fields of its TechTree
 * component. The catalogue's research list is walked twice: first to place the nodes in the column
 * of their tier, then to link each node to the one it unlocks. The tier covers, the queue rows and
 * the seat buttons follow, laid out on the same panel by fixed offsets. Items are looked up
 * through their templates' prototypes, so the catalogue's templates must be registered before the
 * screen is built.
 */
#include "content/base/TechTreeScreen.h"

#include <map>

#include "base/research/TechTree.h"
#include "base/research/TechTreeButton.h"
#include "content/base/BaseUi.h"
#include "content/catalogue/Catalogue.h"
#include "platform/core/World.h"
#include "platform/math/NumberFormat.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

using namespace platform;
using namespace content::hud;
using namespace content::base_ui;

namespace content::base {

namespace {

constexpr int kTreeCanvasOrder = 31;  // beside the research centre's menu
const Placement kTreePanel{kCentre, kCentre, glm::vec2(250.0f, 10.0f), glm::vec2(680.0f, 520.0f)};
constexpr float kColumnWidth = 320.0f;
// Vertical distance between the nodes of a tier. They stand at y -80, -158 and -236; a fourth
// would start at -314, only 8 units above the lower edge of the tier's cover.
constexpr float kNodeStep = 78.0f;
constexpr Color kCoverColour{0.02f, 0.02f, 0.04f, 0.7f};
constexpr Color kTierCoverColour{0.05f, 0.05f, 0.08f, 0.92f};
constexpr Color kBarColour{0.3f, 0.8f, 0.4f, 1.0f};

// Tiers count from 1, hence the subtraction: tier 1 starts at x 20 and tier 2 at x 340, both at y
// -56.
glm::vec2 ColumnOrigin(int tier) {
    return glm::vec2(20.0f + kColumnWidth * static_cast<float>(tier - 1), -56.0f);
}

// A node: its image takes the taps (while it is open), its first child is the cover shown until it is
// researched, then its name and time. Neither child takes taps: a locked node must stay locked.
TechTreeButton* BuildNode(Transform& panel, const catalogue::ResearchEntry& entry, Item1& item,
                          glm::vec2 at) {
    GameObject* node = Widget(panel, "Node" + entry.item, {kTopLeft, kTopLeft, at, glm::vec2(kCell)});
    AddImage(*node, Color(1.0f), true);
    auto* button = node->AddComponent<TechTreeButton>();
    // Refers to the item record of the template's prototype, so the node has no item of its own.
    button->myItem = &item;
    button->timeToUnlock = entry.time;
    GameObject* cover = Stretched(node->transform(), "Cover");
    AddImage(*cover, kCoverColour, false);
    Label(node->transform(), "Name", item.itemName + "\n" + FormatF(entry.time, 0) + " s", 16.0f,
          {glm::vec2(1.0f, 0.5f), glm::vec2(0.0f, 0.5f), glm::vec2(8.0f, 0.0f), glm::vec2(220.0f, 56.0f)},
          TextAnchor::MiddleLeft);
    return button;
}

// A queue position: the node's icon and its time left; the first one has the progress bar too.
GameObject* BuildQueueRow(Transform& panel, int k, TechTree& tree) {
    // With k from 0 to 2 the rows start at x 20, 235 and 450; their width of 205 leaves 10 units
    // between them.
    const glm::vec2 at(20.0f + 215.0f * static_cast<float>(k), -354.0f);
    GameObject* row =
        Widget(panel, "Queue" + std::to_string(k + 1), {kTopLeft, kTopLeft, at, glm::vec2(205.0f, 60.0f)});
    AddImage(*row, Color(0.12f, 0.14f, 0.2f, 1.0f), false);
    GameObject* icon =
        Widget(row->transform(), "Icon", {kTopLeft, kTopLeft, glm::vec2(6.0f, -6.0f), glm::vec2(48.0f)});
    Image* iconImage = AddImage(*icon, Color(1.0f), false);
    Text* time = Label(row->transform(), "TimeLeft", "", 20.0f,
                       {kTopLeft, kTopLeft, glm::vec2(62.0f, -6.0f), glm::vec2(136.0f, 28.0f)},
                       TextAnchor::MiddleLeft);
    // TechTree has separate icon and time fields for each position, so k decides which ones are
    // filled. Any k above 1 goes to the third set: a longer queue needs new fields and a new
    // branch here, or its later rows would overwrite the third's.
    if (k == 0) {
        tree.loadingBar1Icon = iconImage;
        tree.timeleft1 = time;
        Image* bar =
            Bar(row->transform(), "Progress",
                {kTopLeft, kTopLeft, glm::vec2(62.0f, -38.0f), glm::vec2(136.0f, 14.0f)}, kBarColour);
        bar->SetFillAmount(0.0f);
        tree.loadingBar1 = bar;
    } else if (k == 1) {
        tree.loadingBar2Icon = iconImage;
        tree.timeleft2 = time;
    } else {
        tree.loadingBar3Icon = iconImage;
        tree.timeleft3 = time;
    }
    // Rows start hidden, as nothing is queued when the screen is built.
    row->SetActive(false);
    return row;
}

// Covers a tier until a research building of its level stands; it takes the taps meant for the nodes.
GameObject* BuildTierCover(Transform& panel, int tier, const std::string& text) {
    // Starts a little left of and above the column so that the tier's heading is covered too. For
    // tier 2 the cover runs from x 330 to 640 and from y -52 down to -322.
    const glm::vec2 at = ColumnOrigin(tier) + glm::vec2(-10.0f, 4.0f);
    GameObject* cover = Widget(panel, "Tier" + std::to_string(tier) + "Cover",
                               {kTopLeft, kTopLeft, at, glm::vec2(kColumnWidth - 10.0f, 270.0f)});
    AddImage(*cover, kTierCoverColour, true);
    Label(cover->transform(), "Caption", text, 20.0f);
    return cover;
}

}  // namespace

TechTree* BuildTechTreeScreen(World& world, const catalogue::GameCatalogue& catalogue) {
    GameObject* root = world.CreateGameObject("TechTree");
    root->AddComponent<UiRect>();
    root->AddComponent<Canvas>()->sortingOrder = kTreeCanvasOrder;
    auto* tree = root->AddComponent<TechTree>();  // it switches its canvas off before the first frame
    GameObject* panel = MenuPanel(root->transform(), "TechTreePanel", "TECH TREE", kTreePanel);
    Transform& p = panel->transform();

    std::map<int, int> rows;  // nodes so far per tier
    std::map<std::string, TechTreeButton*> nodes;
    for (const catalogue::ResearchEntry& entry : catalogue.research) {
        Item1* item = catalogue::ItemOf(world, entry.item);
        // An item without a record gets no node and uses up no row, so the nodes after it close
        // the gap.
        if (!item) continue;
        // There are only two columns and two covers, so a tier outside the range goes to the
        // nearest: 0 becomes 1 and 5 becomes 2.
        const int tier = std::clamp(entry.tier, 1, 2);
        // The map starts a new tier's count at 0, so the heading is made along with the tier's
        // first node, and a tier without nodes gets none.
        if (rows[tier] == 0) Caption(p, "TIER " + std::to_string(tier), ColumnOrigin(tier));
        const glm::vec2 at =
            ColumnOrigin(tier) + glm::vec2(0.0f, -24.0f - kNodeStep * static_cast<float>(rows[tier]++));
        TechTreeButton* node = BuildNode(p, entry, *item, at);
        nodes[entry.item] = node;
        tree->techTreeBranches.emplace_back(node);
    }
    // Needs a second pass because an entry may unlock one that stands later in the list and had no
    // node yet in the first. When either end has no node, the link is left unset.
    for (const catalogue::ResearchEntry& entry : catalogue.research) {
        const auto from = nodes.find(entry.item);
        const auto to = nodes.find(entry.next);
        if (from != nodes.end() && to != nodes.end()) from->second->nextToUnlock = to->second;
    }
    // Made after all the nodes, so the covers come later among the panel's children than the nodes
    // they lie over.
    tree->level1Covers.emplace_back(BuildTierCover(p, 1, "Use a research centre\nto research these"));
    tree->level2Covers.emplace_back(BuildTierCover(p, 2, "Needs a research lab"));

    Caption(p, "QUEUE (tap nodes to queue up to three)", glm::vec2(20.0f, -330.0f), 500.0f);
    for (int k = 0; k < static_cast<int>(TechTree::kQueueLength); ++k) {
        tree->loadingBars[static_cast<size_t>(k)] = BuildQueueRow(p, k, *tree);
    }
    Caption(p, "ROBOT SEATS (take the robot along first, then tap a seat)", glm::vec2(20.0f, -430.0f),
            600.0f);
    for (int i = 0; i < TechTree::kSeats; ++i) {
        Button* seat =
            MenuButton(p, "Seat" + std::to_string(i), "Assign",
                       {kTopLeft, kTopLeft, glm::vec2(20.0f + 150.0f * static_cast<float>(i), -454.0f),
                        glm::vec2(140.0f, 48.0f)});
        // The index passed to Assign and the index into assignedTexts must stay the same, so that
        // a tap and the text it concerns belong to one seat.
        seat->onClick.AddCall(tree, "Assign", {Value(i)});
        // Relies on MenuButton making the button's text its first child.
        tree->assignedTexts[static_cast<size_t>(i)] =
            seat->transform().GetChild(0)->gameObject().GetComponent<Text>();
    }
    if (!catalogue.researchCentre.empty())
        tree->builtResearchCenter = catalogue::ItemOf(world, catalogue.researchCentre);
    return tree;
}

}  // namespace content::base
