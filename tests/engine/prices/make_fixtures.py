#!/usr/bin/python3
"""Writes the .xlsx price lists of the price-import tests (run from this folder)."""
from openpyxl import Workbook

wb = Workbook()
ws = wb.active
ws.title = "Цены"
ws.append(["Артикул", "Наименование", "Цена", "Валюта", "Ценовая группа"])
ws.append(["A-1", "Привод", 12.5, "EUR", 2])       # changed, currency by name
ws.append(["A-2", "Ручка", 7, 1, None])              # unchanged
ws.append(["NOPE", "Нет такого", 3.25, None, None])  # unknown article
ws.append(["A-3", "Петля", "дорого", None, None])    # unreadable price
ws.append([None, None, None, None, None])            # empty row, left out
ws.append(["a-4", "Замок", "1 234,5", None, "Опт"])  # changed, text price, group by name
second = wb.create_sheet("Другой")
second.append(["Article", "Price"])
second.append(["A-1", 999])
wb.save("prices.xlsx")
