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
  XPage& page;
  const PDFObjecter& objecter;
  ContentBudget& budget;
  std::vector<const PDFObject*> path;  // forms being walked, to stop a form naming itself
  std::size_t walks = 0;
  bool limitWarned = false;

  void warn(const std::string& text) const {
    objecter.diagnostics().message("page " + page.object->ref() + ": " + text);
  }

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

  void walk(const PdfValue* resources) {
    if (!resources || budget.spent) return;
    // Each dictionary once: forms drawn from many places share theirs.
    if (page.namesByResources.contains(resources)) return;
    const ReaderLimits& limits = objecter.diagnostics().limits();
    if (++walks > limits.maxResourceWalks) {
      if (!limitWarned) {
        warn("more than " + std::to_string(limits.maxResourceWalks) +
             " resource dictionaries (resource limit); the rest not read");
        limitWarned = true;
      }
      return;
    }
    std::vector<std::shared_ptr<const ResourceCategory>> spaces, states;
    for (const PdfValue* d : dictionariesOf(resources->get("ColorSpace"), true)) {
      auto r = read(d, Category::colorSpace);
      if (!r) return;
      spaces.push_back(std::move(r));
    }
    for (const PdfValue* d : dictionariesOf(resources->get("ExtGState"), true)) {
      auto r = read(d, Category::extGState);
      if (!r) return;
      states.push_back(std::move(r));
    }
    for (const PdfValue* d : dictionariesOf(resources->get("XObject"), true)) {
      const auto forms = read(d, Category::xObject);
      if (!forms) return;
      for (const auto& [form, formResources] : forms->forms) {
        if (std::find(path.begin(), path.end(), form) != path.end()) {
          warn("form " + form->ref() + " names itself in its resources; not walked again");
          continue;
        }
        path.push_back(form);
        walk(formResources);
        path.pop_back();
      }
    }
    // The page's own lists of what it names.
    auto names = std::make_shared<XPage::ResourceNames>();
    std::size_t cost = sizeof(XPage::ResourceNames) + 128;
    std::vector<ColorSpaceRef> set;
    for (const auto& r : spaces) {
      names->colorSpaces.push_back(r->spaceNames);
      set.insert(set.end(), r->spaces.begin(), r->spaces.end());
    }
    cost += 2 * set.size() * sizeof(ColorSpaceRef);
    for (const auto& r : states) {
      names->extGStates.push_back(r->stateNames);
      for (const XExtGState& state : r->states) cost += sizeof(XExtGState) + state.key.capacity();
    }
    if (!keepBytes(budget, cost, objecter, page)) return;
    // Added after the forms' walks, so forms' entries come first.
    page.namesByResources.emplace(resources, std::move(names));
    page.colorSpaces.insert(page.colorSpaces.end(), set.begin(), set.end());
    page.colorSpaceSets.push_back(std::move(set));
    for (const auto& r : states) {
      page.extGStates.insert(page.extGStates.end(), r->states.begin(), r->states.end());
    }
  }
};

}  // namespace

void PageContentReader::parseDictionary(XPage& page, const PdfValue* resources,
                                        const PDFObjecter& objecter, ContentBudget* budget) {
  ContentBudget own;
  Walk walk{page, objecter, budget ? *budget : own, {}, 0, false};
  walk.walk(resources);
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
  parseDictionary(page, page.resources, objecter, &budget);
  GraphicsParser parser({}, objecter, page, &budget);
  parser.parseStreams(collectContentObjects(page, objecter));
  if (!page.bleedbox.isEmpty()) {
    std::erase_if(page.paths,
                  [&](const GraphicsPath& p) { return !p.isContainedIn(page.bleedbox); });
  }
}

}  // namespace rur_eridu
