-- ZEMRA.ERP demo data: a small metalworking plant that makes brackets and
-- shelving posts from sheet steel and profile pipe and paints them in RAL
-- colours. Load after schema.sql:
--   psql -v ON_ERROR_STOP=1 -d <db> -f db/demo.sql
-- Ids are given explicitly so the rows can name each other; the key
-- sequences are moved past them at the end.

\set ON_ERROR_STOP on

BEGIN;

SET LOCAL client_min_messages = warning;
SET LOCAL datestyle = 'ISO, DMY';

-- Departments; one warehouse of each kind.
INSERT INTO cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) VALUES
    (1,  'Администрация',               'Дирекция завода',                       0, -1, ''),
    (2,  'Производственный цех',        'Цех металлоконструкций',                1, -1, ''),
    (3,  'Участок заготовки',           'Резка и пробивка листа',                2, -1, ''),
    (4,  'Участок сварки и сборки',     '',                                      2, -1, ''),
    (5,  'Участок покраски',            'Порошковая окраска',                    2, -1, ''),
    (6,  'Склад готовой продукции',     '',                                      1,  0, 'Склад ГП'),
    (7,  'Склад заготовок',             'Промежуточный склад цеха',              2,  1, 'Склад заготовок'),
    (8,  'Склад сырья и материалов',    'Металлопрокат, краска, метизы',         1,  2, 'Склад сырья'),
    (9,  'Отдел снабжения',             '',                                      1, -1, ''),
    (10, 'Планово-экономический отдел', '',                                      1, -1, '');

INSERT INTO hrms_staffpos.staffpos(id, s_caption, s_description, id_department, d_begin) VALUES
    (1,  'Директор',                                 '',                    1,  '2020-01-09'),
    (2,  'Инженер-плановик',                         '',                    10, '2020-01-09'),
    (3,  'Экономист',                                '',                    10, '2020-01-09'),
    (4,  'Мастер участка',                           'Закрывает наряды',    2,  '2020-01-09'),
    (5,  'Оператор координатно-пробивного станка',   '',                    3,  '2020-01-09'),
    (6,  'Оператор листогиба',                       '',                    3,  '2020-01-09'),
    (7,  'Сварщик',                                  '4 разряд',            4,  '2020-01-09'),
    (8,  'Маляр',                                    '',                    5,  '2020-01-09'),
    (9,  'Кладовщик',                                '',                    8,  '2020-01-09'),
    (10, 'Менеджер по снабжению',                    '',                    9,  '2020-01-09');

INSERT INTO adm_role.roles(id, s_name, s_caption, d_begin, d_end, b_active) VALUES
    (1, 'admin',       'Администратор',   '2024-01-09', NULL, true),
    (2, 'planner',     'Плановик',        '2024-01-09', NULL, true),
    (3, 'master',      'Мастер участка',  '2024-01-09', NULL, true),
    (4, 'storekeeper', 'Кладовщик',       '2024-01-09', NULL, true),
    (5, 'worker',      'Рабочий',         '2024-01-09', NULL, true),
    (6, 'economist',   'Экономист',       '2024-01-09', NULL, true),
    (7, 'buyer',       'Снабженец',       '2024-01-09', NULL, true),
    (8, 'guest',       'Гость',           '2024-01-09', '2024-06-03', false);

-- Employees; the personnel number (s_code) equals the id, which is what the
-- timesheets match.
INSERT INTO cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name,
                                  id_staffpos, id_department, id_role, b_employee, s_code) VALUES
    (1,  'Соколов Андрей Викторович',     'Соколов',   'Андрей',  'Викторович',   1,  1,  1, true, '1'),
    (2,  'Морозова Елена Сергеевна',      'Морозова',  'Елена',   'Сергеевна',    2,  10, 2, true, '2'),
    (3,  'Волков Дмитрий Игоревич',       'Волков',    'Дмитрий', 'Игоревич',     4,  2,  3, true, '3'),
    (4,  'Кузнецов Павел Андреевич',      'Кузнецов',  'Павел',   'Андреевич',    5,  3,  5, true, '4'),
    (5,  'Лебедев Игорь Николаевич',      'Лебедев',   'Игорь',   'Николаевич',   6,  3,  5, true, '5'),
    (6,  'Новиков Сергей Петрович',       'Новиков',   'Сергей',  'Петрович',     7,  4,  5, true, '6'),
    (7,  'Фёдоров Алексей Михайлович',    'Фёдоров',   'Алексей', 'Михайлович',   7,  4,  5, true, '7'),
    (8,  'Смирнова Ольга Владимировна',   'Смирнова',  'Ольга',   'Владимировна', 8,  5,  5, true, '8'),
    (9,  'Попов Виктор Олегович',         'Попов',     'Виктор',  'Олегович',     8,  5,  5, true, '9'),
    (10, 'Васильева Татьяна Юрьевна',     'Васильева', 'Татьяна', 'Юрьевна',      9,  8,  4, true, '10'),
    (11, 'Егорова Наталья Ильинична',     'Егорова',   'Наталья', 'Ильинична',    3,  10, 6, true, '11'),
    (12, 'Орлов Максим Евгеньевич',       'Орлов',     'Максим',  'Евгеньевич',   10, 9,  7, true, '12');

-- Customers and suppliers (7777, the plant itself, comes with the schema).
INSERT INTO cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) VALUES
    (1,    'СтройМонтаж',       'ООО «СтройМонтаж»',                 '1027700132195', '7701234567'),
    (2,    'Технопарк-Урал',    'АО «Технопарк-Урал»',               '1036603987654', '6658123456'),
    (3,    'Д''Арт Металл',     'ООО «Д''Арт Металл»',               '1156658001122', '6671045678'),
    (4,    'МеталлТорг',        'ООО «МеталлТорг»',                  '1096672003344', '6672301234'),
    (5,    'Краски Урала',      'ООО «Краски Урала»',                '1126679005566', '6679012345'),
    (6,    'ИП Петров',         'ИП Петров Николай Степанович',      '318665800012345', '667101234567');

INSERT INTO cmn_inventory_items.nomenclature(id, s_caption, id_department) VALUES
    (1, 'Металлопрокат',            8),
    (2, 'Лакокрасочные материалы',  8),
    (3, 'Метизы',                   8),
    (4, 'Заготовки',                7),
    (5, 'Кронштейны',               6),
    (6, 'Стеллажное оборудование',  6);

-- Items: 0 bought material, 1 blank, 2 finished product, 3 paint.
-- massa: source material per piece (kg of sheet, m of pipe, blanks);
-- ral_cons: kg of paint per piece.
INSERT INTO cmn_inventory_items.inventory_items
       (id, marka, id_nom, id_type, id_msm, massa, ral_cons, ral, width, thick, massa_kg, cost_price) VALUES
    (1,  'Лист г/к 1,5х1250х2500 Ст3',      1, 0, 1, 0,    0,    false, 2500, 1.5, 0,    92.50),
    (2,  'Лист оцинкованный 0,7х1250х2500', 1, 0, 1, 0,    0,    false, 2500, 0.7, 0,    118.00),
    (3,  'Труба профильная 40х20х1,5',      1, 0, 2, 0,    0,    false, 6000, 1.5, 1.36, 135.00),
    (4,  'Болт М8х30 DIN 933',              3, 0, 4, 0,    0,    false, 30,   0,   0.02, 4.20),
    (5,  'RAL 9016',                        2, 3, 1, 0,    0,    false, 0,    0,   0,    480.00),
    (6,  'RAL 3020',                        2, 3, 1, 0,    0,    false, 0,    0,   0,    510.00),
    (7,  'RAL 7024',                        2, 3, 1, 0,    0,    false, 0,    0,   0,    495.00),
    (8,  'RAL 5005',                        2, 3, 1, 0,    0,    false, 0,    0,   0,    520.00),
    (9,  'Заготовка кронштейна КР-1',       4, 1, 4, 0.85, 0,    false, 300,  1.5, 0.82, 105.00),
    (10, 'Заготовка полки П-600',           4, 1, 4, 2.4,  0,    false, 600,  0.7, 2.35, 0),
    (11, 'Кронштейн КР-1',                  5, 2, 4, 1,    0.05, true,  300,  1.5, 0.85, 310.00),
    (12, 'Стойка стеллажа С-2000',          6, 2, 4, 2,    0.15, true,  2000, 1.5, 2.72, 0),
    (13, 'Полка стеллажная П-600',          6, 2, 4, 1,    0.12, true,  600,  0.7, 2.35, 0);

INSERT INTO mnf_operation.operation_type(id, s_caption, s_description) VALUES
    (1, 'Резка',     'Резка листа и проката'),
    (2, 'Пробивка',  'Координатно-пробивной станок'),
    (3, 'Гибка',     'Листогиб'),
    (4, 'Сварка',    'Полуавтомат'),
    (5, 'Зачистка',  'Зачистка швов и кромок'),
    (6, 'Покраска',  'Порошковая окраска'),
    (7, 'Упаковка',  '');

-- Technological processes with their priced operations.
INSERT INTO mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) VALUES
    (1, 'Заготовка кронштейна КР-1 из листа', 9,  1),
    (2, 'Кронштейн КР-1',                     11, 9),
    (3, 'Стойка стеллажа С-2000',             12, 3);

INSERT INTO mnf_operation.operation(id, id_proc_tech, id_type, id_state, price, id_inventory_items, orderby) VALUES
    (1,  1, 1, 1, 6.50,  9,  1),
    (2,  1, 2, 1, 4.00,  9,  2),
    (3,  2, 3, 0, 12.00, 11, 1),
    (4,  2, 4, 0, 25.00, 11, 2),
    (5,  2, 5, 0, 6.00,  11, 3),
    (6,  2, 6, 0, 15.00, 11, 4),
    (7,  2, 7, 0, 3.00,  11, 5),
    (8,  3, 1, 0, 8.00,  12, 1),
    (9,  3, 4, 0, 18.00, 12, 2),
    (10, 3, 6, 0, 20.00, 12, 3);

-- Opening stock, taken in by an accepted receipt order.
INSERT INTO stk_stocks.stock_in(id, date_in, id_jur_pers, id_department, id_accomp_doc) VALUES
    (1, current_date - 45, 3, 8, '1184');
INSERT INTO stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price, accept) VALUES
    (1, 1, 1, 1500, 92.50,  true),
    (1, 2, 1, 800,  118.00, true),
    (1, 3, 2, 900,  135.00, true),
    (1, 4, 4, 5000, 4.20,   true),
    (1, 5, 1, 60,   480.00, true),
    (1, 6, 1, 25,   510.00, true),
    (1, 7, 1, 40,   495.00, true),
    (1, 8, 1, 15,   520.00, true);

-- Made goods (blanks, finished products) carry their unit cost in parts that add up to it:
-- material, labour (the process's piece rates) and paint.
INSERT INTO stk_stocks.stock(id_stock, id_ii, count, reserve, price, gds_price, job_price, ral_price, id_ral) VALUES
    (8, 1,  1500, 0, 92.50,  0,      0,     0,    0),
    (8, 2,  800,  0, 118.00, 0,      0,     0,    0),
    (8, 3,  900,  0, 135.00, 0,      0,     0,    0),
    (8, 4,  5020, 0, 4.20,   0,      0,     0,    0),
    (8, 5,  60,   0, 480.00, 0,      0,     0,    0),
    (8, 6,  26.5, 0, 510.00, 0,      0,     0,    0),
    (8, 7,  40,   0, 495.00, 0,      0,     0,    0),
    (8, 8,  15,   0, 520.00, 0,      0,     0,    0),
    (7, 9,  200,  0, 105.00, 94.50,  10.50, 0,    0),
    (6, 11, 30,   0, 310.00, 225.00, 61.00, 24.00, 5);

-- ---- Stock-take and write-off ---------------------------------------------
-- Twelve days ago the storekeeper counted the fastener shelf and the paint store of the raw
-- warehouse: 5 000 bolts against 5 020 on the books, the paint as booked. Three days later a
-- box of RAL 3020 was dropped and 1,5 kg of its 26,5 were written off as spoilt. The stock
-- above is what was booked before; what follows starts from what they left.
DO $$
DECLARE
    v_take integer;
    v_act  integer;
BEGIN
    INSERT INTO stk_stocks.stocktake(d_date, s_user, id_stock, state, d_posted)
    VALUES (current_date - 12 + time '16:20', 'planner1', 8, 1, current_date - 12 + time '17:05')
    RETURNING id INTO v_take;
    INSERT INTO stk_stocks.stocktake_line(id_stocktake, id_stock_row, id_ii, id_ral, counted, book_count, reserve)
    SELECT v_take, s.id, s.id_ii, s.id_ral, c.counted, s.count, s.reserve
      FROM stk_stocks.stock s
      JOIN (VALUES (4, 5000), (5, 60), (6, 26.5)) AS c(id_ii, counted) ON c.id_ii = s.id_ii
     WHERE s.id_stock = 8;
    PERFORM set_config('zemra.move_reason', 'Инвентаризация', true),
            set_config('zemra.move_doc', 'Инвентаризационная ведомость № ' || v_take, true);
    UPDATE stk_stocks.stock s SET count = l.counted
      FROM stk_stocks.stocktake_line l
     WHERE l.id_stocktake = v_take AND s.id = l.id_stock_row AND s.count <> l.counted;

    INSERT INTO stk_stocks.write_off(d_date, s_user, id_stock, id_ii, id_ral, cnt, price, s_reason, s_comment)
    VALUES (current_date - 9 + time '10:40', 'planner1', 8, 6, 0, 1.5, 510.00, 'Порча',
            'Уронили коробку при разгрузке')
    RETURNING id INTO v_act;
    PERFORM set_config('zemra.move_reason', 'Списание', true),
            set_config('zemra.move_doc', 'Акт списания № ' || v_act || ': Порча', true);
    UPDATE stk_stocks.stock SET count = count - 1.5 WHERE id_stock = 8 AND id_ii = 6;

    -- The journal dates them as they happened; what follows in this file names no reason.
    UPDATE stk_stocks.stk_move SET d_date = current_date - 12 + time '17:05', s_user = 'planner1'
     WHERE s_reason = 'Инвентаризация';
    UPDATE stk_stocks.stk_move SET d_date = current_date - 9 + time '10:40', s_user = 'planner1'
     WHERE s_reason = 'Списание';
    PERFORM set_config('zemra.move_reason', '', true), set_config('zemra.move_doc', '', true);
END
$$;
-- ---- end of stock-take and write-off ---------------------------------------

-- Production requests with their lines and shipping counters. Dates are counted from the
-- day the demo is loaded, so the lists look like a plant at work.
INSERT INTO mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out) VALUES
    (1, current_date - 9 + time '09:15', 1, 2, current_date - 2, current_date + 9),
    (2, current_date - 8 + time '14:40', 6, 2, current_date + 1, current_date + 12);

INSERT INTO mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price, master_id) VALUES
    (1, 1, 11, 120, 5, 9, 350.00, 310.00, 0),
    (2, 1, 12, 40,  7, 3, 920.00, 0,      0),
    (3, 2, 11, 20,  6, 9, 365.00, 310.00, 0);

INSERT INTO mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) VALUES
    (1, 11, 5, 120),
    (1, 12, 7, 40),
    (2, 11, 6, 20);

-- An open purchase request for paint.
INSERT INTO stk_purchase.purchase_doc(id, id_jur_person, id_person, d_in) VALUES
    (1, 5, 12, current_date - 5);
INSERT INTO stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need, gds_price) VALUES
    (1, 8, 20, 20, 515.00);

-- Hourly rates: auxiliary work; provisional average-piecework rate.
UPDATE accounts_dep.hour_work SET price = 180.00 WHERE id = 7777;
UPDATE accounts_dep.hour_work SET price = 200.00 WHERE id = 7778;

-- ---- Raw-material warehouses and receipt orders ---------------------------
-- A second raw-material warehouse; order 2 brought sheet and pipe into it, so
-- those items are averaged over both warehouses (sheet: 1500 at 92.50 and 500
-- at 95.00 give 93.125; pipe: 900 at 135.00 and 300 at 138.00 give 135.75).
-- Orders 3 and 4 wait for acceptance; order 3 has a line taken from the open
-- paint purchase request.
INSERT INTO cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) VALUES
    (21, 'Склад металлопроката', 'Навес у участка заготовки', 1, 2, 'Склад сырья');

INSERT INTO stk_stocks.stock_in(id, date_in, id_jur_pers, id_department, id_accomp_doc) VALUES
    (2, current_date - 20, 4, 21, '0047'),
    (3, current_date - 4,  5, 8,  '0012'),
    (4, current_date - 3,  2, 21, '0');
INSERT INTO stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price, accept, id_purchase_spec) VALUES
    (2, 1, 1, 500,  95.00,  true,  NULL),
    (2, 3, 2, 300,  138.00, true,  NULL),
    (3, 8, 1, 20,   515.00, false,
        (SELECT ps.id FROM stk_purchase.purchase_spec ps WHERE ps.id_purchase_doc = 1 AND ps.id_gds = 8)),
    (3, 4, 4, 2000, 4.35,   false, NULL),
    (4, 2, 1, 150,  121.40, false, NULL);
-- The purchase line is in a receipt order now, its request with the supplier.
UPDATE stk_purchase.purchase_spec SET state = 2 WHERE id_purchase_doc = 1 AND id_gds = 8;
UPDATE stk_purchase.purchase_doc SET state = 1 WHERE id = 1;

INSERT INTO stk_stocks.stock(id_stock, id_ii, count, reserve, price) VALUES
    (21, 1, 500, 0,  93.125),
    (21, 3, 300, 40, 135.75);
UPDATE stk_stocks.stock SET price = 93.125, reserve = 120 WHERE id_stock = 8 AND id_ii = 1;
UPDATE stk_stocks.stock SET price = 135.75 WHERE id_stock = 8 AND id_ii = 3;
UPDATE stk_stocks.stock SET reserve = 6 WHERE id_stock = 8 AND id_ii = 5;
UPDATE cmn_inventory_items.inventory_items SET cost_price = 93.125 WHERE id = 1;
UPDATE cmn_inventory_items.inventory_items SET cost_price = 135.75 WHERE id = 3;
-- ---- end of raw-material warehouses ----------------------------------------
-- ---------------------------------------------------------------------------
-- Reserve, release and material issue: a request whose brackets are released
-- and wait for the storekeeper (state 1 "Склад") and whose posts are already in
-- production (state 2 "Пр-во"), with their issue lines, the reserves they hold
-- and the posts' progress rows.
INSERT INTO mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out) VALUES
    (3, current_date - 12 + time '11:20', 2, 2, current_date - 5, current_date + 4);

INSERT INTO mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price, master_id,
                             state, accept, gds_price) VALUES
    (4, 3, 11, 30, 7, 9, 355.00, 310.00, 0, 1, true, 0),
    (5, 3, 12, 10, 5, 3, 930.00, 0,      0, 2, true, 3420.00);

INSERT INTO mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) VALUES
    (3, 11, 7, 30),
    (3, 12, 5, 10);

INSERT INTO stk_stocks.spec_out(id, id_stock_out, id_gds, id_stock, cnt_gds, price, d_datetime, accept,
                                id_app_doc, id_app_spec) VALUES
    (1, 0, 9, 7, 30,  105.00, current_date - 5 + time '08:40', false, 3, 4),
    (2, 0, 7, 8, 1.5, 495.00, current_date - 5 + time '08:40', false, 3, 4),
    (3, 0, 3, 8, 20,  135.00, current_date - 6 + time '16:05', true,  3, 5),
    (4, 0, 5, 8, 1.5, 480.00, current_date - 6 + time '16:05', true,  3, 5);

UPDATE stk_stocks.stock SET reserve = reserve + 30  WHERE id_stock = 7 AND id_ii = 9;
UPDATE stk_stocks.stock SET reserve = reserve + 1.5 WHERE id_stock = 8 AND id_ii = 7;
UPDATE stk_stocks.stock SET reserve = reserve + 20  WHERE id_stock = 8 AND id_ii = 3;
UPDATE stk_stocks.stock SET reserve = reserve + 1.5 WHERE id_stock = 8 AND id_ii = 5;

INSERT INTO mnf_proc_tech.tp_operation(id, app_spec_id, tp_id, operation_id, cnt, done, orderby) VALUES
    (1, 5, 3, 8,  10, 0, 1),
    (2, 5, 3, 9,  10, 0, 2),
    (3, 5, 3, 10, 10, 0, 3);
-- ---------------------------------------------------------------------------

-- Purchasing: an automatic request the reserve made for the posts' pipe shortage (no
-- supplier yet), and a hand-made request for sheet and bolts already sent to purchase.
INSERT INTO stk_purchase.purchase_doc(id, id_jur_person, id_person, d_in, d_date, state, is_ai) VALUES
    (2, 0, 2,  current_date - 2, current_date - 3 + time '11:05', 0, 1),
    (3, 4, 12, current_date + 4, current_date - 2 + time '10:30', 1, 0);
INSERT INTO stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need, gds_price, state, id_app_spec) VALUES
    (2, 3, 30,   30,   0,     0, 2),
    (3, 1, 500,  500,  91.00, 1, 0),
    (3, 4, 2000, 2000, 4.10,  1, 0);

-- Move every key sequence past the ids given above.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT s.oid::regclass AS seq, a.attname AS col, t.oid::regclass AS tbl
          FROM pg_depend d
          JOIN pg_class s     ON s.oid = d.objid AND s.relkind = 'S'
          JOIN pg_class t     ON t.oid = d.refobjid
          JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid
         WHERE d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass
           AND d.deptype IN ('a', 'i')
    LOOP
        EXECUTE format('SELECT setval(%L, coalesce((SELECT max(%I) FROM %s WHERE %I < 7777), 0)::bigint + 1, false)',
                       r.seq, r.col, r.tbl, r.col);
    END LOOP;
END
$$;

-- Timesheets: auxiliary work of two workers on the weekdays of this month so far (and the
-- whole of last month), with their hour records and the matching timesheet rows.
INSERT INTO accounts_dep.fatigue(id_o, id_p, id_nom, d_date, i_mnth, i_year, i_smena, cnt, price, i_night)
SELECT 7777, w.id, 4, d::date, extract(month FROM d)::int, extract(year FROM d)::int, 1, w.hours, 180.00, 0
  FROM (VALUES (6, 4), (7, 2)) AS w(id, hours),
       generate_series(date_trunc('month', current_date) - interval '1 month', current_date - 1, interval '1 day') d
 WHERE extract(isodow FROM d) < 6;
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT id_p, i_mnth, i_year, extract(day FROM d_date)::int AS day, cnt
               FROM accounts_dep.fatigue WHERE id_o = 7777
    LOOP
        UPDATE accounts_dep.h_tabel SET i_type = i_type
         WHERE w_id = r.id_p AND i_type = 7777 AND i_night = 0 AND month = r.i_mnth AND year = r.i_year;
        IF NOT FOUND THEN
            INSERT INTO accounts_dep.h_tabel(w_id, month, year, i_type, i_night)
            VALUES (r.id_p, r.i_mnth, r.i_year, 7777, 0);
        END IF;
        EXECUTE format('UPDATE accounts_dep.h_tabel SET d%s = $1 WHERE w_id = $2 AND i_type = 7777 AND i_night = 0 '
                       'AND month = $3 AND year = $4', r.day)
          USING r.cnt, r.id_p, r.i_mnth, r.i_year;
    END LOOP;
END
$$;

-- ---- Production log: shift work records ------------------------------------
-- Request 3 also orders 60 brackets in RAL 9016, released and in production.
-- Three days of records across shifts and workers advance them: all 60 bent
-- (the blanks consumed) and 40 welded. The oldest day's records are accepted
-- with their material use; the timesheet cells follow the records.
DO $$
DECLARE
    v_line integer;
BEGIN
    INSERT INTO mnf_app.app_spec(id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, cost_price, state, accept)
    VALUES (3, 11, 60, 40, 5, 9, 355.00, 310.00, 2, true) RETURNING id INTO v_line;
    INSERT INTO mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) VALUES (3, 11, 5, 60);

    -- progress per operation: bending complete, welding under way
    INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, cnt, done, orderby)
    SELECT v_line, o.id_proc_tech, o.id, 60, CASE o.id WHEN 3 THEN 60 WHEN 4 THEN 40 ELSE 0 END, o.orderby
      FROM mnf_operation.operation o WHERE o.id_proc_tech = 2;

    -- the blanks and paint issued for the line; the blanks already consumed
    INSERT INTO stk_stocks.spec_out(id_gds, id_stock, cnt_gds, price, accept, id_app_doc, id_app_spec, d_datetime) VALUES
        (9, 7, 60, 105.00, true, 3, v_line, current_date - 4 + time '08:10'),
        (5, 8, 3,  480.00, true, 3, v_line, current_date - 4 + time '08:10');
    UPDATE stk_stocks.stock SET count = count - 60 WHERE id_stock = 7 AND id_ii = 9;
    UPDATE stk_stocks.stock SET reserve = reserve + 3 WHERE id_stock = 8 AND id_ii = 5;

    INSERT INTO accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, brak, time, ok, vvod,
                                   id_doc, id_doc_item, id_gds_use) VALUES
        (current_date - 3, 1, 11, 3, 5, 12.00, 30, 0, 8, 'ok', current_date - 3 + time '16:05', 3, v_line, 9),
        (current_date - 3, 2, 11, 3, 4, 12.00, 20, 1, 8, 'ok', current_date - 3 + time '23:40', 3, v_line, 9),
        (current_date - 2, 1, 11, 3, 5, 12.00, 10, 0, 4, 'no', current_date - 2 + time '12:10', 3, v_line, 9),
        (current_date - 2, 1, 11, 4, 6, 25.00, 12, 0, 4, 'no', current_date - 2 + time '16:30', 3, v_line, 9),
        (current_date - 1, 1, 11, 4, 6, 25.00, 10, 0, 8, 'no', current_date - 1 + time '16:00', 3, v_line, 9),
        (current_date - 1, 2, 11, 4, 7, 25.00, 13, 1, 8, 'no', current_date - 1 + time '23:50', 3, v_line, 9),
        (current_date - 1, 4, 11, 4, 6, 25.00, 5,  0, 2, 'no', current_date - 1 + time '18:30', 3, v_line, 9);
    INSERT INTO accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use)
    SELECT s.id, s.id_gds_use, s.kol_vo
      FROM accounts_dep.smena s WHERE s.ok = 'ok' AND s.id_doc_item = v_line;

    PERFORM accounts_dep.put_tabel_day(x.w_id, x.smena, x.data)
       FROM (SELECT DISTINCT s.w_id, s.smena, s.data FROM accounts_dep.smena s WHERE s.id_doc_item = v_line) x;
END
$$;
-- ---- end of the production log ---------------------------------------------

-- ---------------------------------------------------------------------------
-- Finished goods and shipping: a request for shelving posts in two colours, made
-- and received into the finished-goods warehouse at their cost (material 270,
-- labour 46 and paint per post), and a shipping request that reserves part of
-- them, ready to ship.
DO $$
DECLARE
    v_doc  integer;
    v_grey integer;
    v_red  integer;
    v_in   integer;
    v_out  integer;
BEGIN
    INSERT INTO mnf_app.app_doc(d_date, id_jur_person, id_person, d_mnf, d_out)
    VALUES (current_date - 15 + time '10:05', 3, 2, current_date - 3, current_date + 1)
    RETURNING id INTO v_doc;
    INSERT INTO mnf_app.app_spec(id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, cost_price, master_id,
                                 state, accept, accept_stock, job_price, gds_price)
    VALUES (v_doc, 12, 20, 20, 7, 3, 930.00, 0, 0, 4, true, 2, 920.00, 6885.00)
    RETURNING id INTO v_grey;
    INSERT INTO mnf_app.app_spec(id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, cost_price, master_id,
                                 state, accept, accept_stock, job_price, gds_price)
    VALUES (v_doc, 12, 10, 10, 6, 3, 940.00, 0, 0, 3, true, 2, 460.00, 3465.00)
    RETURNING id INTO v_red;
    INSERT INTO mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt, shipped) VALUES
        (v_doc, 12, 7, 20, 12),
        (v_doc, 12, 6, 10, 0);

    -- The receipt order from the welding shop into the finished-goods warehouse.
    INSERT INTO stk_stocks.stock_in(date_in, id_jur_pers, id_department, id_accomp_doc)
    VALUES (current_date - 2, 4, 6, '0') RETURNING id INTO v_in;
    INSERT INTO stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price, accept, id_app_spec) VALUES
        (v_in, 12, 4, 20, 7805.00, true, v_grey),
        (v_in, 12, 4, 10, 3925.00, true, v_red);
    UPDATE mnf_app.app_spec SET id_stock_in = v_in WHERE id IN (v_grey, v_red);
    INSERT INTO stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price, gds_price, job_price, ral_price) VALUES
        (6, 12, 7, 20, 12, 390.25, 270.00, 46.00, 74.25),
        (6, 12, 6, 10, 0,  392.50, 270.00, 46.00, 76.50);

    -- Twelve grey posts reserved for the customer, waiting for the storekeeper.
    INSERT INTO stk_stocks.stock_out(id_person, id_jur_pers, id_accomp_doc, date_out)
    VALUES (2, 3, '0', current_date + 1) RETURNING id INTO v_out;
    INSERT INTO stk_stocks.spec_out(id_stock_out, id_gds, id_stock, cnt_gds, price, d_datetime, id_app_doc,
                                    id_app_spec, id_ral, so_state) VALUES
        (v_out, 12, 6, 12, 930.00, current_date - 1 + time '15:10', v_doc, 0, 7, 0);
END
$$;
-- ---- end of finished goods and shipping -----------------------------------

COMMIT;
