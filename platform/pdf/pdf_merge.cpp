#include "platform/pdf/pdf_merge.hpp"

// qpdf 11 speaks std::shared_ptr; its old PointerHolder is not used here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/JSON.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <memory>
#include <optional>

namespace platform::pdf {

namespace pdf_merge_detail {

// copyForeignObject takes indirect objects only: a direct one is made
// indirect in its (own, in-memory) input first.
QPDFObjectHandle copyObject(QPDF& output, QPDF& input, QPDFObjectHandle object) {
  return output.copyForeignObject(object.isIndirect() ? object : input.makeIndirectObject(object));
}

// A plain page (one content stream, no rotation, no boxes other than its
// media box) becomes a template by copying its content stream as the form
// itself: the copy reads its data straight from the input's file, so the
// input's parsed objects need not be kept until the output is written.
std::optional<QPDFObjectHandle> copyPlainPageAsForm(QPDF& output, QPDF& input, QPDFPageObjectHelper& page) {
  QPDFObjectHandle object = page.getObjectHandle();
  for (const char* key : {"/Rotate", "/UserUnit", "/CropBox", "/TrimBox", "/BleedBox", "/ArtBox"}) {
    if (object.hasKey(key)) return std::nullopt;
  }
  QPDFObjectHandle contents = object.getKey("/Contents");
  if (contents.isArray() && contents.getArrayNItems() == 1) contents = contents.getArrayItem(0);
  if (!contents.isStream() || !object.getKey("/MediaBox").isRectangle()) return std::nullopt;
  QPDFObjectHandle form = copyObject(output, input, contents);
  QPDFObjectHandle dictionary = form.getDict();
  dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dictionary.replaceKey("/BBox", object.getKey("/MediaBox").shallowCopy());
  QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  dictionary.replaceKey("/Resources", resources.isDictionary() ? copyObject(output, input, resources)
                                                               : QPDFObjectHandle::newDictionary());
  if (object.hasKey("/Group")) dictionary.replaceKey("/Group", copyObject(output, input, object.getKey("/Group")));
  return form;
}

// Every page of `input` drawn on a new page of its size at the end of `output`.
// False when a copied page still reads from `input`, which must then stay
// open until the output is written.
bool appendPages(QPDF& output, QPDF& input) {
  QPDFPageDocumentHelper outputPages(output);
  bool standsAlone = true;
  for (auto& page : QPDFPageDocumentHelper(input).getAllPages()) {
    const QPDFObjectHandle::Rectangle media = page.getMediaBox().getArrayAsRectangle();
    double width = std::abs(media.urx - media.llx);
    double height = std::abs(media.ury - media.lly);
    auto rotate = page.getObjectHandle().getKey("/Rotate");
    if (rotate.isInteger() && std::abs(rotate.getIntValue() / 90) % 2 == 1) std::swap(width, height);

    auto plain = copyPlainPageAsForm(output, input, page);
    if (!plain) standsAlone = false;
    QPDFObjectHandle form = plain ? *plain : output.copyForeignObject(page.getFormXObjectForPage(true));
    const QPDFObjectHandle::Rectangle rect(0, 0, width, height);
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fx1", form);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    QPDFObjectHandle pageObject = output.makeIndirectObject(QPDFObjectHandle::newDictionary());
    pageObject.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    pageObject.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(rect));
    pageObject.replaceKey("/Resources", resources);
    QPDFPageObjectHelper placed(pageObject);
    const std::string content = placed.placeFormXObject(form, "/Fx1", rect, false, false, false);
    pageObject.replaceKey("/Contents", QPDFObjectHandle::newStream(&output, content));
    outputPages.addPage(placed, false);
  }
  return standsAlone;
}

}  // namespace pdf_merge_detail

tl::expected<std::vector<std::uint8_t>, std::string> mergePdfDocuments(
    const std::vector<std::vector<std::uint8_t>>& documents) {
  if (documents.empty()) return std::vector<std::uint8_t>{};
  if (documents.size() == 1) return documents.front();
  try {
    QPDF output;
    output.emptyPDF();
    // Copied objects read their streams from the inputs when the output is
    // written: the inputs stay open until then.
    std::vector<std::unique_ptr<QPDF>> inputs;
    for (std::size_t d = 0; d < documents.size(); ++d) {
      const auto& bytes = documents[d];
      auto input = std::make_unique<QPDF>();
      input->setSuppressWarnings(true);
      const std::string name = "document " + std::to_string(d);
      input->processMemoryFile(name.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
      pdf_merge_detail::appendPages(output, *input);
      inputs.push_back(std::move(input));
    }
    QPDFWriter writer(output);
    writer.setOutputMemory();
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    const auto* data = buffer->getBuffer();
    return std::vector<std::uint8_t>(data, data + buffer->getSize());
  } catch (const std::exception& e) {
    return tl::make_unexpected(std::string("merge: ") + e.what());
  }
}

tl::expected<PdfFileMergeResult, std::string> mergePdfFileList(const std::vector<std::string>& inputs,
                                                               const std::string& output) {
  PdfFileMergeResult result;
  try {
    QPDF merged;
    merged.emptyPDF();
    // Copied streams are read from their inputs when the output is written.
    std::vector<std::unique_ptr<QPDF>> opened;
    std::size_t readable = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      auto input = std::make_unique<QPDF>();
      input->setSuppressWarnings(true);
      try {
        input->processFile(inputs[i].c_str());
        // Reads the page tree before any page is copied, so a broken input
        // adds no page at all.
        QPDFPageDocumentHelper(*input).getAllPages();
      } catch (const std::exception&) {
        result.skipped.push_back(i);
        continue;
      }
      ++readable;
      // An input whose pages read from their file only is released now, so
      // that memory does not grow with the number of inputs.
      if (!pdf_merge_detail::appendPages(merged, *input)) opened.push_back(std::move(input));
    }
    if (readable == 0) return tl::make_unexpected(std::string("merge: no readable document"));
    QPDFWriter writer(merged, output.c_str());
    writer.write();
    return result;
  } catch (const std::exception& e) {
    return tl::make_unexpected(std::string("merge: ") + e.what());
  }
}

}  // namespace platform::pdf
