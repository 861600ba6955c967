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

  void colorSpaceEntry(const std::string& key, const PdfValue& value,
                       std::vector<ColorSpaceRef>& out) const {
    std::optional<std::string> refId;
    std::string text;
    if (value.isRef()) {
      refId = value.ref().text();
      const auto found = objecter.find(*refId);
      if (found.empty()) return;
      text = found.front()->dictionary().parsed().toText();
    } else {
      text = ParsedValue::from(value).toText();
    }
    // The family is the text's first name, compared whole.
    const std::string_view family = std::string_view(text).substr(0, text.find(' '));
    if (family == "/Separation") {
      out.push_back(std::make_shared<const XColorSpace>(key, refId, text, objecter));
    } else if (!(family == "/ICCBased" || family == "/Indexed" || family == "/DeviceN" ||
                 family == "/Pattern")) {
      warn("TODO: colorspace");
    }
  }

  void extGStateEntry(const std::string& key, const PdfValue& value,
                      std::vector<XExtGState>& out) const {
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
      case Category::colorSpace:
        for (const auto& [k, v] : d->entries()) colorSpaceEntry("/" + k, v, read->spaces);
        for (const ColorSpaceRef& c : read->spaces) {
          spaceNames->try_emplace(c->key, c);
          cost += sizeof(XColorSpace) + c->key.capacity() + c->name.capacity() +
                  c->alternate.capacity() + 2 * c->key.size() + 128;
        }
        break;
      case Category::extGState:
        for (const auto& [k, v] : d->entries()) extGStateEntry("/" + k, v, read->states);
        for (const XExtGState& state : read->states) {
          stateNames->try_emplace(state.key, state);
          cost += 2 * (sizeof(XExtGState) + state.key.capacity()) + 64;
        }
        break;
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
    auto walked = std::make_shared<WalkedResources>();
    auto names = std::make_shared<XPage::ResourceNames>();
    for (const PdfValue* d : dictionariesOf(resources->get("ColorSpace"), true)) {
      const auto r = read(d, Category::colorSpace);
      if (!r) return nullptr;
      names->colorSpaces.push_back(r->spaceNames);
      walked->spaces.insert(walked->spaces.end(), r->spaces.begin(), r->spaces.end());
    }
    for (const PdfValue* d : dictionariesOf(resources->get("ExtGState"), true)) {
      const auto r = read(d, Category::extGState);
      if (!r) return nullptr;
      names->extGStates.push_back(r->stateNames);
      walked->states.insert(walked->states.end(), r->states.begin(), r->states.end());
    }
    std::size_t cost = sizeof(WalkedResources) + sizeof(XPage::ResourceNames) + 128 +
                       walked->spaces.size() * sizeof(ColorSpaceRef) +
                       (names->colorSpaces.size() + names->extGStates.size()) * 16;
    for (const XExtGState& state : walked->states) {
      cost += sizeof(XExtGState) + state.key.capacity();
    }
    // A page's lists: its entry in namesByResources and the entries copied.
    walked->pageCost =
        2 * walked->spaces.size() * sizeof(ColorSpaceRef) + cost - sizeof(WalkedResources);
    walked->names = std::move(names);
    if (!keepBytes(budget, cost, objecter, page)) return nullptr;
    return cache.emplace(resources, std::move(walked)).first->second;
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
    for (const ColorSpaceRef& c : walked->spaces) out.add(c);
    cache.emplace(resources, out);
    return out;
  }

  // The page lists what a dictionary names the first time it uses it.
  void use(const PdfValue* resources) {
    if (!resources || budget.spent || page.namesByResources.contains(resources)) return;
    const auto walked = names(resources);
    if (!walked || !keepBytes(budget, walked->pageCost, objecter, page)) return;
    page.namesByResources.emplace(resources, walked->names);
    page.colorSpaces.insert(page.colorSpaces.end(), walked->spaces.begin(), walked->spaces.end());
    page.colorSpaceSets.push_back(walked->spaces);
    page.extGStates.insert(page.extGStates.end(), walked->states.begin(), walked->states.end());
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

std::vector<PDFObject*> PageContentReader::collectContentObjects(const XPage& page,
                                                                 const PDFObjecter& objecter) {
  std::vector<PDFObject*> out;
  const PdfValue* contents = page.object->value().get("Contents");
  if (!contents) return out;
  std::vector<PdfRef> refs;
  if (contents->isRef()) {
    refs.push_back(contents->ref());
  } else if (contents->isArray()) {
    for (const PdfValue& item : contents->items()) {
      if (item.isRef()) refs.push_back(item.ref());
    }
  }
  for (const PdfRef& ref : refs) {
    PDFObject* object = objecter.find(ref);
    if (!object) continue;
    if (object->hasStream() && object->getType().empty()) {
      out.push_back(object);
      continue;
    }
    const std::vector<std::string> listed = object->getReferences();
    if (object->value().isArray() && !listed.empty()) {
      for (const std::string& r : listed) {
        const auto found = objecter.find(r);
        if (!found.empty()) out.push_back(found.front());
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
    GraphicsParser parser({}, objecter, page, &budget, &useResources);
    parser.parseStreams(collectContentObjects(page, objecter));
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
