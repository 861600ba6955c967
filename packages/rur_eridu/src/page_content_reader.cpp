#include "rur_eridu/page_content_reader.h"

#include <algorithm>
#include <unordered_set>

#include "content_caches.h"
#include "pkg_core/not_implemented_exception.h"
#include "rur_eridu/graphics_parser.h"
#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

namespace {

struct Walk {
  Walk(XPage& page, const PDFObjecter& objecter, ContentBudget& budget)
      : page(page), objecter(objecter), budget(budget) {}

  XPage& page;
  const PDFObjecter& objecter;
  ContentBudget& budget;
  std::size_t walks = 0;  // resource dictionaries first walked for this page
  bool cut = false;       // past the walk limit: nothing more is walked or kept
  std::unordered_set<const PdfValue*> walking;  // to stop a form naming its own resources

  void warn(const std::string& text) const {
    objecter.diagnostics().message("page " + page.object->ref() + ": " + text);
  }

  bool visit(std::size_t entries) { return chargeEntries(budget, entries, objecter, page); }

  // The dictionaries of a resource category: the entry itself, or every
  // object its reference finds (each must be a dictionary).
  std::vector<const PdfValue*> dictionariesOf(const PdfValue* entry, bool strict) const {
    std::vector<const PdfValue*> out;
    if (!entry) return out;
    if (entry->isDict()) {
      out.push_back(entry);
    } else if (entry->isRef()) {
      for (PDFObject* o : objecter.find(entry->ref().text())) {
        if (!o->value().isDict()) {
          if (strict) throw pkg_core::NotImplementedException(o->toString());
          continue;
        }
        out.push_back(&o->value());
      }
    }
    return out;
  }

  // Text made of a colour-space value is work read: counted and charged.
  std::string counted(std::string text) const {
    budget.work.textBytes += text.size();
    chargeBytes(budget, text.size(), objecter, page);
    return text;
  }

  // A colour-space value's family, the first word of its text: taken from
  // the value where it starts with a name, so that a large space of another
  // family is never made into text.
  std::string familyOf(const PdfValue& value) const {
    const PdfValue& first =
        value.isArray() && !value.items().empty() ? value.items().front() : value;
    if (first.isName() && first.text().find(' ') == std::string::npos) return "/" + first.text();
    const std::string text = counted(ParsedValue::from(value).toText());
    return text.substr(0, text.find(' '));
  }

  // Families read without a separation, silently.
  static bool skipped(std::string_view family) {
    return family == "/ICCBased" || family == "/Indexed" || family == "/DeviceN" ||
           family == "/Pattern";
  }

  // A colour space found by reference, read once for the view however many
  // names refer to it.
  const ReferencedSpace& referencedSpace(const std::string& key, const PdfValue& ref,
                                         const PDFObject& object) const {
    auto& cache = cachesOf(budget).referencedSpaces;
    if (const auto it = cache.find(&object); it != cache.end()) return it->second;
    ReferencedSpace space;
    const std::string family = familyOf(object.value());
    if (family == "/Separation") {
      space.separation = std::make_shared<const XColorSpace>(
          key, ref.ref().text(), counted(object.dictionary().parsed().toText()), objecter);
    } else {
      space.unknown = !skipped(family);
    }
    return cache.emplace(&object, std::move(space)).first->second;
  }

  void colorSpaceEntry(const std::string& key, const PdfValue& value,
                       XPage::ColorSpaceList& out) const {
    if (budget.spent) return;
    if (!value.isRef()) {
      const std::string family = familyOf(value);
      if (family == "/Separation") {
        out.push_back(std::make_shared<const XColorSpace>(
            key, std::nullopt, counted(ParsedValue::from(value).toText()), objecter));
      } else if (!skipped(family)) {
        warn("TODO: colorspace");
      }
      return;
    }
    const PDFObject* object = objecter.find(value.ref());
    if (!object) return;
    const ReferencedSpace& space = referencedSpace(key, value, *object);
    if (space.unknown) warn("TODO: colorspace");
    if (!space.separation) return;
    if (space.separation->key == key) {
      out.push_back(space.separation);
      return;
    }
    auto named = std::make_shared<XColorSpace>(*space.separation);
    named->key = key;
    out.push_back(std::move(named));
  }

  void extGStateEntry(const std::string& key, const PdfValue& value,
                      XPage::ExtGStateList& out) const {
    if (!value.isRef()) return;  // inline states are not read
    const auto found = objecter.find(value.ref().text());
    if (found.empty()) return;
    out.push_back(XExtGState::fromDictionary(key, found.front()->dictionary().parsed()));
  }

  enum class Category { colorSpace, extGState, xObject };

  // What one category dictionary names, read the first time the view meets
  // it; null when keeping it passes the view's memory ceiling.
  std::shared_ptr<const ResourceCategory> read(const PdfValue* d, Category category) {
    auto& cache = cachesOf(budget).categories;
    if (const auto it = cache.find(d); it != cache.end()) return it->second;
    if (budget.spent || !visit(d->entries().size())) return nullptr;
    auto read = std::make_shared<ResourceCategory>();
    auto spaceNames = std::make_shared<XPage::ResourceNames::ColorSpaceNames>();
    auto stateNames = std::make_shared<XPage::ResourceNames::ExtGStateNames>();
    std::size_t cost = sizeof(ResourceCategory) + 128;
    switch (category) {
      case Category::colorSpace: {
        auto spaces = std::make_shared<XPage::ColorSpaceList>();
        for (const auto& [k, v] : d->entries()) colorSpaceEntry("/" + k, v, *spaces);
        for (const ColorSpaceRef& c : *spaces) {
          spaceNames->try_emplace(c->key, c);
          cost += sizeof(XColorSpace) + c->key.capacity() + c->name.capacity() +
                  c->alternate.capacity() + 2 * c->key.size() + 128;
        }
        read->spaces = std::move(spaces);
        break;
      }
      case Category::extGState: {
        auto states = std::make_shared<XPage::ExtGStateList>();
        for (const auto& [k, v] : d->entries()) extGStateEntry("/" + k, v, *states);
        for (const XExtGState& state : *states) {
          stateNames->try_emplace(state.key, state);
          cost += 2 * (sizeof(XExtGState) + state.key.capacity()) + 64;
        }
        read->states = std::move(states);
        break;
      }
      case Category::xObject:
        for (const auto& [k, v] : d->entries()) {
          if (!v.isRef()) continue;
          for (PDFObject* form : objecter.find(v.ref().text())) {
            if (!form->value().isDictOfSubtype("Form")) continue;
            const PdfValue* own = form->value().get("Resources");
            if (!own) continue;
            const PdfValue& formResources = objecter.resolve(*own);
            if (formResources.isDict()) read->forms.emplace_back(form, &formResources);
          }
        }
        cost += read->forms.size() * 16;
        break;
    }
    read->spaceNames = std::move(spaceNames);
    read->stateNames = std::move(stateNames);
    if (!keepBytes(budget, cost, objecter, page)) return nullptr;
    return cache.emplace(d, std::move(read)).first->second;
  }

  // The names of one resources dictionary, read once for the view; null
  // when a budget runs out.
  std::shared_ptr<const WalkedResources> names(const PdfValue* resources) {
    auto& cache = cachesOf(budget).resources;
    if (const auto it = cache.find(resources); it != cache.end()) return it->second;
    auto names = std::make_shared<XPage::ResourceNames>();
    std::vector<std::shared_ptr<const XPage::ColorSpaceList>> spaces;
    std::vector<std::shared_ptr<const XPage::ExtGStateList>> states;
    for (const PdfValue* d : dictionariesOf(resources->get("ColorSpace"), true)) {
      const auto r = read(d, Category::colorSpace);
      if (!r) return nullptr;
      names->colorSpaces.push_back(r->spaceNames);
      spaces.push_back(r->spaces);
    }
    for (const PdfValue* d : dictionariesOf(resources->get("ExtGState"), true)) {
      const auto r = read(d, Category::extGState);
      if (!r) return nullptr;
      names->extGStates.push_back(r->stateNames);
      states.push_back(r->states);
    }
    std::size_t cost = sizeof(WalkedResources) + sizeof(XPage::ResourceNames) + 128 +
                       (names->colorSpaces.size() + names->extGStates.size()) * 16;
    auto walked = std::make_shared<WalkedResources>();
    walked->names = std::move(names);
    walked->spaces = joined(spaces, sizeof(ColorSpaceRef), cost);
    walked->states = joined(states, sizeof(XExtGState) + 32, cost);
    if (!keepBytes(budget, cost, objecter, page)) return nullptr;
    return cache.emplace(resources, std::move(walked)).first->second;
  }

  // The lists of a dictionary's categories as one: the list itself when
  // there is one, as usual, so that it is not copied.
  template <class T>
  static std::shared_ptr<const std::vector<T>> joined(
      const std::vector<std::shared_ptr<const std::vector<T>>>& lists, std::size_t each,
      std::size_t& cost) {
    if (lists.size() == 1) return lists.front();
    // One empty list serves every dictionary without the category.
    static const auto none = std::make_shared<const std::vector<T>>();
    if (lists.empty()) return none;
    auto all = std::make_shared<std::vector<T>>();
    for (const auto& list : lists) all->insert(all->end(), list->begin(), list->end());
    cost += sizeof(std::vector<T>) + all->size() * each;
    return all;
  }

  // The first colours of the forms an /XObject dictionary names.
  FirstColours formsFirstColours(const PdfValue* xobjects) {
    auto& cache = cachesOf(budget).formsFirstColours;
    if (const auto it = cache.find(xobjects); it != cache.end()) return it->second;
    FirstColours out;
    const auto forms = read(xobjects, Category::xObject);
    if (!forms || !visit(forms->forms.size())) return out;
    for (const auto& [form, formResources] : forms->forms) {
      if (walking.contains(formResources)) {
        warn("form " + form->ref() + " names itself in its resources; not walked again");
        continue;
      }
      out.add(firstColours(formResources));
      if (cut || budget.spent) return out;
    }
    cache.emplace(xobjects, out);
    return out;
  }

  // The first colours of a resources dictionary: its forms', then its own.
  FirstColours firstColours(const PdfValue* resources) {
    auto& cache = cachesOf(budget).firstColours;
    if (const auto it = cache.find(resources); it != cache.end()) return it->second;
    FirstColours out;
    if (cut || budget.spent) return out;
    const ReaderLimits& limits = objecter.diagnostics().limits();
    if (++walks > limits.maxResourceWalks) {
      cut = true;
      tellLeftOut(budget, objecter, page,
                  "more than " + std::to_string(limits.maxResourceWalks) +
                      " resource dictionaries (resource limit); the rest not walked");
      return out;
    }
    walking.insert(resources);
    for (const PdfValue* d : dictionariesOf(resources->get("XObject"), true)) {
      out.add(formsFirstColours(d));
      if (cut || budget.spent) break;
    }
    walking.erase(resources);
    if (cut || budget.spent) return out;
    const auto walked = names(resources);
    if (!walked) return out;
    for (const ColorSpaceRef& c : *walked->spaces) out.add(c);
    cache.emplace(resources, out);
    return out;
  }

  // The page lists what a dictionary names the first time it uses it. It
  // holds the view's lists, not copies: what it keeps is a few pointers.
  void use(const PdfValue* resources) {
    if (!resources || budget.spent || page.namesByResources.contains(resources)) return;
    const auto walked = names(resources);
    constexpr std::size_t kListed = 128;
    if (!walked || !keepBytes(budget, kListed, objecter, page)) return;
    page.namesByResources.emplace(resources, walked->names);
    page.colorSpaceSets.push_back(walked->spaces);
    page.extGStateSets.push_back(walked->states);
  }
};

}  // namespace

void PageContentReader::parseDictionary(XPage& page, const PdfValue* resources,
                                        const PDFObjecter& objecter, ContentBudget* budget) {
  ContentBudget own;
  Walk walk(page, objecter, budget ? *budget : own);
  if (!resources) return;
  walk.firstColours(resources);
  walk.use(resources);
}

void PageContentReader::useResources(XPage& page, const PdfValue* resources,
                                     const PDFObjecter& objecter, ContentBudget& budget) {
  Walk(page, objecter, budget).use(resources);
}

namespace {

void refsIn(const PdfValue& v, std::vector<PdfRef>& out) {
  if (v.isRef()) out.push_back(v.ref());
  for (const PdfValue& item : v.items()) refsIn(item, out);
  for (const auto& [k, item] : v.entries()) refsIn(item, out);
}

}  // namespace

std::vector<PDFObject*> PageContentReader::collectContentObjects(const XPage& page,
                                                                 const PDFObjecter& objecter,
                                                                 ContentBudget& budget) {
  std::vector<PDFObject*> out;
  const PdfValue* contents = page.object->value().get("Contents");
  if (!contents || budget.spent) return out;
  std::vector<PdfRef> refs;
  if (contents->isRef()) {
    refs.push_back(contents->ref());
  } else if (contents->isArray()) {
    for (const PdfValue& item : contents->items()) {
      if (item.isRef()) refs.push_back(item.ref());
    }
  }
  // Every reference costs the budget before it is looked up, however little
  // its stream holds: a long list shared by many pages is paid at each page.
  if (!chargeEntries(budget, refs.size(), objecter, page)) return {};
  for (const PdfRef& ref : refs) {
    PDFObject* object = objecter.find(ref);
    if (!object) continue;
    if (object->hasStream() && object->getType().empty()) {
      out.push_back(object);
      continue;
    }
    std::vector<PdfRef> listed;
    if (object->value().isArray()) refsIn(object->value(), listed);
    if (!listed.empty()) {
      if (!chargeEntries(budget, listed.size(), objecter, page)) return {};
      for (const PdfRef& r : listed) {
        if (PDFObject* found = objecter.find(r)) out.push_back(found);
      }
      continue;
    }
    objecter.diagnostics().message("asdfasdfasdfasdf asdfasd fasdf asdfasdf asdfasdf ");
  }
  return out;
}

void PageContentReader::run(XPage& page, const PDFObjecter& objecter, ContentBudget& budget) const {
  try {
    parseDictionary(page, page.resources, objecter, &budget);
    // A spent view reads no more content, so it collects none either.
    if (budget.spent) return;
    GraphicsParser parser({}, objecter, page, &budget, &useResources);
    parser.parseStreams(collectContentObjects(page, objecter, budget));
  } catch (const std::exception& e) {
    if (!GraphicsParser::endsPageOnly(e)) throw;
    tellLeftOut(budget, objecter, page, std::string(e.what()) + "; the rest of the page not read");
  }
  if (!page.bleedbox.isEmpty()) {
    std::erase_if(page.paths,
                  [&](const GraphicsPath& p) { return !p.isContainedIn(page.bleedbox); });
  }
}

}  // namespace rur_eridu
